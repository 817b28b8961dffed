#include <QApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QIcon>
#include <QImageReader>
#include <QTimer>
#include <functional>
#include <thread>
#include <utility>

#include "app/Form1.h"
#include "media/EngineFactory.h"

namespace {

// Runs its work once, at the turn of the event loop after the watched window's first paint.
class AfterFirstPaint final : public QObject {
public:
    AfterFirstPaint(QWidget* window, std::function<void()> work) : work_(std::move(work)) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && work_) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, std::exchange(work_, nullptr));
        }
        return false;
    }

private:
    std::function<void()> work_;
};

}  // namespace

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
        AfterFirstPaint icon(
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
