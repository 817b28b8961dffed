#include <QApplication>
#include <QImageReader>

#include "app/Form1.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmira"));
    QApplication::setDesktopFileName(QStringLiteral("velmira"));
    // Decoding a picture may take at most 1 GiB.
    QImageReader::setAllocationLimit(1024);
    velmira::Form1 window;
    window.show();
    return application.exec();
}
