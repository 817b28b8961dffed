#include <QApplication>
#include <QIcon>
#include <QImageReader>
#include <QTimer>

#include "app/Form1.h"
#include "media/EngineFactory.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmira"));
    QApplication::setDesktopFileName(QStringLiteral("org.velmira.Velmira"));
    // Decoding a picture may take at most 1 GiB.
    QImageReader::setAllocationLimit(1024);
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("velmira")));
    int result = 0;
    {
        velmira::Form1 window;
        window.show();
        // GStreamer starts once the window is on the screen, beside the user's first look at
        // it, so neither the launch nor the first click waits for it.
        QTimer::singleShot(250, [] { velmira::warmUpMedia(); });
        result = application.exec();
    }
    // The window's player hands its pipeline to a thread of its own to tear down; the program
    // gives it a moment to finish, and does not wait for one that does not answer.
    velmira::waitForMediaTeardowns(2000);
    return result;
}
