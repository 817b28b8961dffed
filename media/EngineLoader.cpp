// The engine and the looks at a file that need GStreamer come from the engine's module,
// loaded the first time one of them is needed: the player control asks for its engine when
// it is built, which the program does after the window's first paint, so the launch does not
// load and relocate GStreamer and its libraries. Every caller, the program and its tests
// alike, gets them this one way.

#include <QCoreApplication>
#include <QLibrary>
#include <QLoggingCategory>
#include <atomic>
#include <mutex>

#include "media/ContentType.h"
#include "media/EngineFactory.h"
#include "media/EngineModule.h"
#include "media/MediaStart.h"
#include "media/SoundFont.h"

namespace velmira {

namespace {

Q_LOGGING_CATEGORY(loaderLog, "velmira.media", QtInfoMsg)

struct Loaded {
    std::once_flag once;
    // Set once, on whichever thread loads the module first.
    std::atomic<const EngineModule*> module{nullptr};
    QString failure;
};

Loaded& loaded() {
    static Loaded state;
    return state;
}

// The module lies where it is installed, relative to the executable; the build tree keeps
// the same layout.
QString modulePath() {
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') +
           QString::fromUtf8(VELMIRA_ENGINE_FROM_BINDIR);
}

const EngineModule* loadModule() {
    QLibrary library(modulePath());
    if (!library.load()) {
        loaded().failure = library.errorString();
        return nullptr;
    }
    using Entry = const EngineModule* (*)();
    const auto entry = reinterpret_cast<Entry>(library.resolve(kEngineModuleEntry));
    const EngineModule* module = entry ? entry() : nullptr;
    if (!module || module->version != kEngineModuleVersion) {
        loaded().failure = QStringLiteral("%1: no engine of this version").arg(library.fileName());
        return nullptr;
    }
    // The library stays loaded: its threads and GStreamer's outlive any one engine.
    return module;
}

const EngineModule* engineModule(QString* failure) {
    Loaded& state = loaded();
    std::call_once(state.once, [&state] {
        state.module = loadModule();
        if (!state.module) {
            qCWarning(loaderLog, "the media engine could not be loaded: %s", qPrintable(state.failure));
        }
    });
    const EngineModule* module = state.module;
    if (!module && failure) {
        *failure = state.failure;
    }
    return module;
}

// The player's engine when the module could not be loaded: nothing opens, and the player
// says so in its status line.
class NoEngine final : public MediaEngine {
public:
    bool open(const QByteArray&, EngineFailure* failure) override {
        if (failure) {
            *failure = {EngineFailure::Kind::Other, QStringLiteral("no engine module")};
        }
        return false;
    }
    void setVideoBounds(const QSize&) override {}
    void setVideoWindow(quintptr) override {}
    void setKnownContent(const QString&) override {}
    void play() override {}
    void pause() override {}
    void seekToStart() override {}
    void close() override {}
    EngineState state() const override { return EngineState::Closed; }
    std::int64_t positionMs() const override { return 0; }
    std::int64_t lengthMs() const override { return 0; }
    bool hasVideo() const override { return false; }
};

}  // namespace

std::unique_ptr<MediaEngine> makeMediaEngine(MediaEngineListener& listener, AudioOutput audio) {
    if (const EngineModule* module = engineModule(nullptr)) {
        return module->makeEngine(listener, audio);
    }
    return std::make_unique<NoEngine>();
}

bool startMedia(QString* reason) {
    const EngineModule* module = engineModule(reason);
    return module && module->start(reason);
}

void warmUpMedia() {
    // The module is loaded and GStreamer started on one thread: the window does not wait.
    startMediaInBackground();
}

ContentProbe probeContents(const QByteArray& fileName) {
    const EngineModule* module = engineModule(nullptr);
    return module ? module->probeContents(fileName) : ContentProbe{};
}

bool soundFontInstalled() {
    const EngineModule* module = engineModule(nullptr);
    return module && module->soundFontInstalled();
}

bool soundFontIsWhatLacks(const QString& missingDecoder) {
    const EngineModule* module = engineModule(nullptr);
    return module && module->soundFontIsWhatLacks(missingDecoder);
}

bool waitForMediaTeardowns(int milliseconds) {
    // Nothing was played if the module was never loaded.
    const EngineModule* module = loaded().module;
    return !module || module->waitForTeardowns(milliseconds);
}

}  // namespace velmira
