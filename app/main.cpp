#include <QApplication>
#include <QByteArray>
#include <QFontDatabase>
#include <QIcon>
#include <QImageReader>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <utility>
#include <vector>

#include "app/AfterFirstPaint.h"
#include "app/Form1.h"
#include "media/EngineFactory.h"
#include "media/MediaEnvironment.h"

namespace {

// What the toolkit says while it starts is held back: without a display it would end the
// process with an abort after several lines of its own, where the user needs one line
// saying what is missing. Once it has started, what it said is passed on as it was, and so
// is all it says later, but for its note that the Wayland client buffers have no GL
// integration when the program chose that itself.
class ToolkitMessages {
public:
    static void holdWhileStarting(bool noBufferNote) {
        noBufferNote_ = noBufferNote;
        previous_ = qInstallMessageHandler(&ToolkitMessages::handle);
    }
    static void started() {
        starting_ = false;
        for (const Held& message : std::exchange(held_, {})) {
            const QMessageLogContext context(message.file.constData(), message.line,
                                             message.function.constData(), message.category.constData());
            previous_(message.type, context, message.text);
        }
    }

private:
    struct Held {
        QtMsgType type;
        QByteArray file, function, category;
        int line;
        QString text;
    };

    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (starting_ && type == QtFatalMsg) {
            std::fputs(
                "Velmira: ディスプレイに接続できないため起動できません (cannot connect to a display)\n",
                stderr);
            std::_Exit(1);
        }
        if (noBufferNote_ && qstrcmp(context.category, "qt.qpa.wayland") == 0 &&
            text.contains(QLatin1String("client buffer integration"))) {
            return;
        }
        if (starting_) {
            held_.push_back({type, context.file, context.function, context.category, context.line, text});
        } else {
            previous_(type, context, text);
        }
    }

    static inline bool starting_ = true;
    static inline bool noBufferNote_ = false;
    static inline QtMessageHandler previous_ = nullptr;
    static inline std::vector<Held> held_;
};

// The font database reads every face on the system the first time a text is laid out.
// It does that on a second core instead of in the middle of the window's work.
std::thread readFontList() {
    return std::thread([] { (void)QFontDatabase::families(); });
}

}  // namespace

int main(int, char** argv) {
    velmira::prepareMediaEnvironment();
    // The window paints through shared memory and nothing in the program draws with GL: on
    // Wayland the toolkit need not load a GL stack for its client buffers.
    const bool buffersChosen = !std::getenv("QT_WAYLAND_CLIENT_BUFFER_INTEGRATION");
    if (buffersChosen) {
        setenv("QT_WAYLAND_CLIENT_BUFFER_INTEGRATION", "none", 1);
    }
    // The program has no command line: the toolkit is given its name and nothing more, so
    // that the toolkit's own options change nothing.
    int toolkitArgc = 1;
    char* toolkitArgv[] = {argv[0], nullptr};
    ToolkitMessages::holdWhileStarting(buffersChosen);
    QApplication application(toolkitArgc, toolkitArgv);
    ToolkitMessages::started();
    QApplication::setApplicationName(QStringLiteral("Velmira"));
    QApplication::setDesktopFileName(QStringLiteral("org.velmira.Velmira"));
    // Decoding a picture may take at most 1 GiB.
    QImageReader::setAllocationLimit(1024);
    // Read beside the building of the window, which the button's caption then waits for.
    std::thread fonts = readFontList();
    int result = 0;
    {
        // The window shows with its button; the hidden panel is built behind the first paint.
        velmira::Form1 window(velmira::AudioOutput::Automatic, velmira::Form1::PanelBuild::AfterFirstPaint);
        velmira::AfterFirstPaint afterFirstPaint(&window, [] {
            // Looking the icon up in the icon theme takes longer than building the window:
            // the window shows first, and its icon follows.
            QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("velmira")));
        });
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
