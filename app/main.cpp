#include <QApplication>
#include <QFontDatabase>
#include <QIcon>
#include <QImageReader>
#include <QTimer>
#include <thread>

#include "app/AfterFirstPaint.h"
#include "app/Form1.h"
#include "media/EngineFactory.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmira"));
    QApplication::setDesktopFileName(QStringLiteral("org.velmira.Velmira"));
    // Decoding a picture may take at most 1 GiB.
    QImageReader::setAllocationLimit(1024);
    // The font database reads every face on the system the first time a text is laid out.
    // It does that here beside the building of the window, on a second core, instead of in
    // the middle of it.
    std::thread fonts([] { (void)QFontDatabase::families(); });
    int result = 0;
    {
        // The window shows with its button; the hidden panel is built behind the first paint.
        velmira::Form1 window(velmira::AudioOutput::Automatic, velmira::Form1::PanelBuild::AfterFirstPaint);
        // Looking the icon up in the icon theme takes longer than building the window: the
        // window shows first, and its icon follows.
        velmira::AfterFirstPaint icon(
            &window, [] { QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("velmira"))); });
        window.show();
        // GStreamer starts once the window is on the screen, beside the user's first look at
        // it, so neither the launch nor the first click waits for it.
        QTimer::singleShot(250, [] { velmira::warmUpMedia(); });
        result = application.exec();
    }
    fonts.join();
    // The window's player hands its pipeline to a thread of its own to tear down; the program
    // gives it a moment to finish, and does not wait for one that does not answer.
    velmira::waitForMediaTeardowns(2000);
    return result;
}
