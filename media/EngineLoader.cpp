// The engine factory of the program itself: the engine lives in a module of its own, loaded
// the first time the engine is needed (the warm-up after the window's first paint, or the
// first open), so the launch does not load and relocate GStreamer and its libraries. Until
// then the player holds a stand-in that keeps what it is told.

#include <dlfcn.h>
#include <unistd.h>

#include <QByteArray>
#include <QSize>
#include <atomic>
#include <mutex>
#include <string>
#include <utility>

#include "media/ContentType.h"
#include "media/EngineFactory.h"
#include "media/EngineModule.h"
#include "media/MediaStart.h"
#include "media/SoundFont.h"

namespace velmira {

namespace {

// The module lies where it is installed, relative to the executable (the build tree keeps
// the same layout).
std::string modulePath() {
    std::string executable(4096, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", executable.data(), executable.size() - 1);
    if (length <= 0) {
        return {};
    }
    executable.resize(std::size_t(length));
    return executable.substr(0, executable.rfind('/') + 1) + VELMIRA_ENGINE_FROM_BINDIR;
}

struct Loaded {
    std::once_flag once;
    // Set once, on whichever thread loads the module; read by the window thread.
    std::atomic<const EngineModule*> module{nullptr};
    QString failure;
};

Loaded& loaded() {
    static Loaded state;
    return state;
}

const EngineModule* engineModule(QString* failure) {
    Loaded& state = loaded();
    std::call_once(state.once, [&state] {
        const std::string path = modulePath();
        // The module is never unloaded: its threads and GStreamer's outlive any one engine.
        void* handle = path.empty() ? nullptr : ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* error = ::dlerror();
            state.failure = QString::fromLocal8Bit(error ? error : "libvelmira-engine.so");
            return;
        }
        using Entry = const EngineModule* (*)();
        auto entry = reinterpret_cast<Entry>(::dlsym(handle, kEngineModuleEntry));
        const EngineModule* module = entry ? entry() : nullptr;
        if (!module || module->version != kEngineModuleVersion) {
            state.failure = QStringLiteral("%1: no engine of this version").arg(QString::fromStdString(path));
            return;
        }
        state.module = module;
    });
    const EngineModule* module = state.module;
    if (!module && failure) {
        *failure = state.failure;
    }
    return module;
}

bool moduleLoaded() {
    return loaded().module != nullptr;
}

// The player's engine until the module is loaded: it keeps the settings it is given, and
// makes the real engine (loading the module) at the first open, or at the first call after
// the warm-up has loaded the module.
class StandInEngine final : public MediaEngine {
public:
    StandInEngine(MediaEngineListener& listener, AudioOutput audio) : listener_(listener), audio_(audio) {}

    bool open(const QByteArray& fileName, EngineFailure* failure) override {
        if (!engineLoadingTheModule()) {
            if (failure) {
                *failure = {EngineFailure::Kind::Other, QStringLiteral("no engine module")};
            }
            return false;
        }
        return engine_->open(fileName, failure);
    }
    void setVideoBounds(const QSize& bounds) override {
        bounds_ = bounds;
        whenReady(&MediaEngine::setVideoBounds, bounds);
    }
    void setVideoWindow(quintptr window) override {
        window_ = window;
        whenReady(&MediaEngine::setVideoWindow, window);
    }
    void setKnownContent(const QString& type) override {
        knownContent_ = type;
        whenReady(&MediaEngine::setKnownContent, type);
    }
    void play() override { whenReady(&MediaEngine::play); }
    void pause() override { whenReady(&MediaEngine::pause); }
    void seekToStart() override { whenReady(&MediaEngine::seekToStart); }
    void close() override { whenReady(&MediaEngine::close); }
    EngineState state() const override { return engine_ ? engine_->state() : EngineState::Closed; }
    std::int64_t positionMs() const override { return engine_ ? engine_->positionMs() : 0; }
    std::int64_t lengthMs() const override { return engine_ ? engine_->lengthMs() : 0; }
    bool hasVideo() const override { return engine_ && engine_->hasVideo(); }

private:
    // Passes a call on to the real engine, made first if the module is loaded by now.
    template <typename... Parameters, typename... Arguments>
    void whenReady(void (MediaEngine::*call)(Parameters...), Arguments&&... arguments) {
        if (!engine_ && moduleLoaded()) {
            makeEngine();
        }
        if (engine_) {
            (engine_.get()->*call)(std::forward<Arguments>(arguments)...);
        }
    }
    MediaEngine* engineLoadingTheModule() {
        if (!engine_) {
            makeEngine();
        }
        return engine_.get();
    }
    // The real engine, given what the stand-in was told.
    void makeEngine() {
        QString failure;
        const EngineModule* module = engineModule(&failure);
        if (!module) {
            qWarning("Velmira: the media engine could not be loaded: %s", qPrintable(failure));
            return;
        }
        engine_ = module->makeEngine(listener_, audio_);
        engine_->setVideoBounds(bounds_);
        engine_->setVideoWindow(window_);
        if (!knownContent_.isEmpty()) {
            engine_->setKnownContent(knownContent_);
        }
    }

    MediaEngineListener& listener_;
    AudioOutput audio_;
    std::unique_ptr<MediaEngine> engine_;
    QSize bounds_;
    quintptr window_ = 0;
    QString knownContent_;
};

}  // namespace

std::unique_ptr<MediaEngine> makeMediaEngine(MediaEngineListener& listener, AudioOutput audio) {
    return std::make_unique<StandInEngine>(listener, audio);
}

bool startMedia(QString* reason) {
    const EngineModule* module = engineModule(reason);
    return module && module->start(reason);
}

void warmUpMedia() {
    // The module is loaded and GStreamer started on one thread: the window does not wait.
    startMediaInBackground();
}

// The player's look at a file and its soundfont checks are the engine's too.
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
