#include <QApplication>
#include <QFontDatabase>
#include <QIcon>
#include <QImageReader>
#include <QStandardPaths>
#include <QTimer>
#include <optional>
#include <thread>

#include "app/AfterFirstPaint.h"
#include "app/Form1.h"
#include "controls/ButtonFace.h"
#include "controls/CommandButton.h"
#include "media/EngineFactory.h"
#include "media/MediaEnvironment.h"

namespace {

// The font database reads every face on the system the first time a text is laid out.
// It does that on a second core instead of in the middle of the window's work.
std::thread readFontList() {
    return std::thread([] { (void)QFontDatabase::families(); });
}

}  // namespace

int main(int argc, char** argv) {
    velmira::prepareMediaEnvironment();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmira"));
    QApplication::setDesktopFileName(QStringLiteral("org.velmira.Velmira"));
    // Decoding a picture may take at most 1 GiB.
    QImageReader::setAllocationLimit(1024);
    // The button as the last launch drew it: with it, the first paint needs no fonts, and the
    // font list is read once the window is on the screen; without it, the list is read
    // beside the building of the window, which the button's caption then waits for.
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    const QString facePath = cache.isEmpty() ? QString() : cache + QStringLiteral("/button-face");
    std::optional<velmira::ButtonFace> face =
        facePath.isEmpty() ? std::nullopt : velmira::readButtonFace(facePath);
    std::thread fonts;
    if (!face) {
        fonts = readFontList();
    }
    int result = 0;
    {
        // The window shows with its button; the hidden panel is built behind the first paint.
        velmira::Form1 window(velmira::AudioOutput::Automatic, velmira::Form1::PanelBuild::AfterFirstPaint);
        if (!facePath.isEmpty()) {
            window.Command1->showFaceFirst(facePath, std::move(face));
        }
        velmira::AfterFirstPaint afterFirstPaint(&window, [&fonts, &window] {
            if (!fonts.joinable()) {
                fonts = readFontList();
            }
            // Looking the icon up in the icon theme takes longer than building the window:
            // the window shows first, and its icon follows.
            QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("velmira")));
            // After the panel's build, which comes next.
            QTimer::singleShot(0, window.Command1, [&window] { window.Command1->settleFace(); });
        });
        window.show();
        // GStreamer starts once the window is on the screen, beside the user's first look at
        // it, so neither the launch nor the first click waits for it.
        QTimer::singleShot(250, [] { velmira::warmUpMedia(); });
        result = application.exec();
    }
    if (fonts.joinable()) {
        fonts.join();
    }
    // The window's player hands its pipeline to a thread of its own to tear down; the program
    // gives it a moment to finish, and does not wait for one that does not answer.
    velmira::waitForMediaTeardowns(2000);
    return result;
}
