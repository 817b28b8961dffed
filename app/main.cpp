#include <QApplication>
#include <QIcon>
#include <QImageReader>

#include "app/Form1.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmira"));
    QApplication::setDesktopFileName(QStringLiteral("org.velmira.Velmira"));
    // Decoding a picture may take at most 1 GiB.
    QImageReader::setAllocationLimit(1024);
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("velmira")));
    velmira::Form1 window;
    window.show();
    return application.exec();
}
