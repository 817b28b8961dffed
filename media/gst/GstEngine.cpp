#include "media/gst/GstEngine.h"

#include <fcntl.h>
#include <gst/pbutils/pbutils.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QMetaObject>
#include <cerrno>
#include <cstring>

#include "base/Descriptor.h"
#include "media/gst/AudioSink.h"
#include "media/gst/BusWatch.h"
#include "media/gst/DecoderSetup.h"
#include "media/gst/ErrorKind.h"
#include "media/gst/ErrorWatch.h"
#include "media/gst/HeaderLength.h"
#include "media/gst/PipelineThread.h"
#include "media/gst/Runtime.h"
#include "media/gst/SourceGuard.h"
#include "media/gst/VideoOutput.h"

namespace velmira::gst {

namespace {

std::int64_t processCpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (std::int64_t(usage.ru_utime.tv_sec) + usage.ru_stime.tv_sec) * 1000 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
}

// Work done while a file opens: buffers read from it and made of it, time spent on it.
struct Progress {
    quint64 buffers = 0;
    std::int64_t cpuMs = 0;
};

// Opens the file for reading as a regular file only: a FIFO, a device or a socket cannot
// make the open or a later read wait. -1 and why when it cannot.
int openRegularFile(const QByteArray& fileName, EngineFailure* failure) {
    const int descriptor = openWithoutWaiting(fileName.constData());
    if (descriptor < 0) {
        const QString error = QString::fromLocal8Bit(std::strerror(errno));
        qCDebug(mediaLog, "open %s: %s", fileName.constData(), qPrintable(error));
        if (failure) {
            *failure = {EngineFailure::Kind::Unreadable, error};
        }
        return -1;
    }
    struct stat info {};
    if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(descriptor);
        if (failure) {
            *failure = {EngineFailure::Kind::NotAFile, {}};
        }
        return -1;
    }
    return descriptor;
}

}  // namespace

// Everything of one open file. Released on the window thread without waiting: the pipeline
// itself goes with its thread.
struct GstEngine::Pipeline {
    Element playbin;
    Element audioSink;
    AudioChoice audio = AudioChoice::Silent;
    bool audioAnswered = false;
    int descriptor = -1;
    off_t openedSize = 0;  // the file's size at the open
    std::unique_ptr<VideoOutput> video;
    std::unique_ptr<SourceGuard> guard;
    std::unique_ptr<HeaderLength> headerLength;
    // The length the container's header gives, until the pipeline can be asked itself.
    std::int64_t lengthFromHeader = 0;
    // The listener was told the file is open.
    bool readyTold = false;
    // The length the pipeline gave when last asked. Asking walks every sink of the pipeline
    // under its locks, and the player reads the length several times a report: it is asked
    // again only after a while, when it says it changed, or when the position passes it.
    mutable std::int64_t askedLength = -1;
    mutable QElapsedTimer sinceAsked;
    // The position last asked: a report reads it more than once (the time shown, then the
    // bar), within the same millisecond or two.
    mutable std::int64_t askedPosition = -1;
    mutable QElapsedTimer sincePositionAsked;
    std::unique_ptr<ErrorCatch> errors;
    std::unique_ptr<BusWatch> bus;
    std::unique_ptr<PipelineThread> thread;
    QString missingDecoder;
    Progress progress;

    Progress now() const { return {guard ? guard->buffersMade() : 0, processCpuMs()}; }
};

GstEngine::GstEngine(MediaEngineListener& listener, AudioOutput audio) : listener_(listener), audio_(audio) {
    openingCheck_.setSingleShot(true);
    openingCheck_.setInterval(kOpeningCheckMs);
    connect(&openingCheck_, &QTimer::timeout, this, &GstEngine::checkOpening);
    lostErrorGrace_.setSingleShot(true);
    lostErrorGrace_.setInterval(kLostErrorGraceMs);
    connect(&lostErrorGrace_, &QTimer::timeout, this, &GstEngine::errorLost);
    soundServerAnswer_.setSingleShot(true);
    soundServerAnswer_.setInterval(kSoundServerAnswerMs);
    connect(&soundServerAnswer_, &QTimer::timeout, this, &GstEngine::soundServerSilent);
}

GstEngine::~GstEngine() {
    close();
}

void GstEngine::reportSilence() {
    if (!silentReported_) {
        silentReported_ = true;
        listener_.engineSilent();
    }
}

bool GstEngine::open(const QByteArray& fileName, EngineFailure* failure) {
    close();
    QString startFailure;
    if (!initialise(&startFailure)) {
        qCDebug(mediaLog, "GStreamer: %s", qPrintable(startFailure));
        if (failure) {
            *failure = {EngineFailure::Kind::Other, startFailure};
        }
        return false;
    }
    const int descriptor = openRegularFile(fileName, failure);
    if (descriptor < 0) {
        return false;
    }
    auto pipeline = std::make_unique<Pipeline>();
    pipeline->descriptor = descriptor;
    struct stat opened {};
    pipeline->openedSize = fstat(descriptor, &opened) == 0 ? opened.st_size : 0;
    pipeline->playbin = adopt(gst_element_factory_make("playbin", nullptr));
    if (!pipeline->playbin) {
        ::close(descriptor);
        if (failure) {
            *failure = {EngineFailure::Kind::MissingDecoder, QStringLiteral("playbin")};
        }
        return false;
    }
    fileName_ = fileName;
    ++generation_;
    GstElement* playbin = pipeline->playbin.get();
    pipeline->guard = std::make_unique<SourceGuard>(playbin, descriptor);
    pipeline->headerLength = std::make_unique<HeaderLength>(playbin);
    pipeline->audio = audio_ == AudioOutput::Automatic && !audioFailed_ && !soundServerGaveUp()
                          ? AudioChoice::System
                          : AudioChoice::Silent;
    pipeline->audioSink = makeAudioSink(pipeline->audio);
    if (pipeline->audio == AudioChoice::Silent) {
        reportSilence();
    }
    const Caps known(knownContent_.isEmpty() ? nullptr
                                             : gst_caps_from_string(knownContent_.toUtf8().constData()));
    const bool sound =
        known && !gst_caps_is_empty(known.get()) &&
        g_str_has_prefix(gst_structure_get_name(gst_caps_get_structure(known.get(), 0)), "audio/");
    setUpDecoders(playbin, known && !gst_caps_is_empty(known.get()) ? known.get() : nullptr);
    // A sound has no video side: none is made for it.
    if (!sound) {
        VideoOutput::Delivery delivery;
        delivery.frame = [this](const QImage& frame) {
            if (pipeline_) {
                listener_.engineVideoFrame(frame);
            }
        };
        delivery.windowFrameSize = [this](const QSize& size) {
            if (pipeline_) {
                listener_.engineVideoWindowSize(size);
            }
        };
        delivery.windowFrameDrawn = [this] {
            if (pipeline_) {
                listener_.engineVideoWindowDrawn();
            }
        };
        pipeline->video =
            std::make_unique<VideoOutput>(videoBounds_, videoWindow_, &windowQueue_, std::move(delivery));
    }
    // The source reads through the kernel's name for the descriptor, which reopens the same
    // file, so it can seek and pull as it does on a file; without /proc it reads the
    // descriptor itself, in order.
    const std::string path = descriptorPath(descriptor);
    QByteArray uri = "fd://" + QByteArray::number(descriptor);
    if (::access(path.c_str(), R_OK) == 0) {
        GMemory<gchar> fileUri(gst_filename_to_uri(path.c_str(), nullptr));
        uri = fileUri ? QByteArray(fileUri.get()) : uri;
    }
    // Subtitles and visualisations are not wanted: audio and video only, and the video
    // sink does its own scaling and conversion.
    constexpr int kVideo = 0x1, kAudio = 0x2, kNativeVideo = 0x40;
    g_object_set(playbin, "uri", uri.constData(), "audio-sink", pipeline->audioSink.get(), "flags",
                 sound ? kAudio : kAudio | kVideo | kNativeVideo, nullptr);
    if (pipeline->video && pipeline->video->sink()) {
        g_object_set(playbin, "video-sink", pipeline->video->sink(), nullptr);
    }
    const quint64 generation = generation_;
    pipeline->errors = std::make_unique<ErrorCatch>(playbin, [this, generation] {
        windowQueue_.post([this, generation] { errorSeenInside(generation); });
    });
    Bus bus(gst_element_get_bus(playbin));
    pipeline->bus =
        std::make_unique<BusWatch>(bus.get(), [this](GstMessage* message) { handleMessage(message); });
    pipeline->thread = std::make_unique<PipelineThread>(playbin, descriptor);
    pipeline->progress = pipeline->now();
    pipeline_ = std::move(pipeline);
    state_ = EngineState::Opening;
    wanted_ = EngineState::Paused;
    ready_ = false;
    openingCheck_.start();
    if (pipeline_->audio == AudioChoice::System) {
        soundServerAnswer_.start();
    }
    // Returns at once: the pipeline prerolls on its own threads and reports on the bus.
    pipeline_->thread->requestState(GST_STATE_PAUSED);
    return true;
}

void GstEngine::play() {
    if (pipeline_) {
        wanted_ = EngineState::Playing;
        pipeline_->thread->requestState(GST_STATE_PLAYING);
    }
}

void GstEngine::pause() {
    if (pipeline_) {
        wanted_ = EngineState::Paused;
        pipeline_->thread->requestState(GST_STATE_PAUSED);
    }
}

void GstEngine::seekToStart() {
    if (pipeline_) {
        pipeline_->askedPosition = -1;
        pipeline_->thread->requestSeekToStart();
    }
}

void GstEngine::close() {
    if (!pipeline_) {
        return;
    }
    ++generation_;
    openingCheck_.stop();
    lostErrorGrace_.stop();
    soundServerAnswer_.stop();
    std::unique_ptr<Pipeline> pipeline = std::move(pipeline_);
    // Nothing of the pipeline reaches this engine any more; then its thread tears it down.
    pipeline->bus.reset();
    if (pipeline->video) {
        pipeline->video->detach();
    }
    pipeline->errors.reset();
    pipeline->headerLength.reset();
    pipeline->thread->keepUntilTeardown(std::move(pipeline->audioSink));
    pipeline->video.reset();
    pipeline->guard.reset();
    pipeline->playbin.reset();
    pipeline->thread.reset();
    state_ = EngineState::Closed;
    wanted_ = EngineState::Closed;
    ready_ = false;
}

std::int64_t GstEngine::positionMs() const {
    if (!ready_ || !pipeline_) {
        return 0;
    }
    Pipeline& pipeline = *pipeline_;
    constexpr int kPositionAgeMs = 2;
    if (pipeline.askedPosition >= 0 && !pipeline.sincePositionAsked.hasExpired(kPositionAgeMs)) {
        return pipeline.askedPosition;
    }
    gint64 position = 0;
    if (!gst_element_query_position(pipeline.playbin.get(), GST_FORMAT_TIME, &position) || position <= 0) {
        return 0;
    }
    // Past the length last given, the length is asked again.
    if (position / GST_MSECOND > pipeline.askedLength) {
        pipeline.askedLength = -1;
    }
    pipeline.askedPosition = position / GST_MSECOND;
    pipeline.sincePositionAsked.start();
    return pipeline.askedPosition;
}

std::int64_t GstEngine::lengthMs() const {
    if (!pipeline_) {
        return 0;
    }
    if (!ready_) {
        return pipeline_->lengthFromHeader;
    }
    Pipeline& pipeline = *pipeline_;
    if (pipeline.askedLength < 0 || pipeline.sinceAsked.hasExpired(kLengthAgeMs)) {
        gint64 duration = 0;
        pipeline.askedLength =
            gst_element_query_duration(pipeline.playbin.get(), GST_FORMAT_TIME, &duration) && duration > 0
                ? duration / GST_MSECOND
                : 0;
        pipeline.sinceAsked.start();
    }
    return pipeline.askedLength > 0 ? pipeline.askedLength : pipeline.lengthFromHeader;
}

bool GstEngine::hasVideo() const {
    return pipeline_ && pipeline_->video && pipeline_->video->hasVideo();
}

void GstEngine::fail(const EngineFailure& failure) {
    EngineFailure told = failure;
    told.kind = kindToTell(failure.kind, memoryIsShort());
    // A file that shrank while it played has its end cut off, whatever the demuxer made of it.
    if (told.kind != EngineFailure::Kind::OutOfMemory && pipeline_ && fileShrank()) {
        told.kind = EngineFailure::Kind::Truncated;
    }
    close();
    listener_.engineError(told);
}

bool GstEngine::fileShrank() const {
    struct stat now {};
    return pipeline_->descriptor >= 0 && fstat(pipeline_->descriptor, &now) == 0 &&
           now.st_size < pipeline_->openedSize;
}

void GstEngine::handleMessage(GstMessage* message) {
    if (!pipeline_) {
        return;
    }
    switch (GST_MESSAGE_TYPE(message)) {
        case GST_MESSAGE_ERROR:
            handleError(message);
            break;
        case GST_MESSAGE_APPLICATION:
            if (const std::optional<std::int64_t> length = HeaderLength::lengthIn(message)) {
                lengthFromHeader(*length);
            } else if (SourceGuard::isRefusal(message)) {
                qCDebug(mediaLog, "%s: refused %s", fileName_.constData(),
                        qPrintable(pipeline_->guard->refusedElement()));
                fail({pipeline_->guard->refusal().value_or(EngineFailure::Kind::ForeignSource), {}});
            }
            break;
        case GST_MESSAGE_ELEMENT:
            if (SourceGuard::isRedirect(message)) {
                const GstStructure* structure = gst_message_get_structure(message);
                const gchar* location = gst_structure_get_string(structure, "new-location");
                qCDebug(mediaLog, "%s: redirect to %s not followed", fileName_.constData(),
                        location ? location : "?");
                fail({EngineFailure::Kind::ForeignSource, {}});
            } else if (gst_is_missing_plugin_message(message)) {
                GMemory<gchar> description(gst_missing_plugin_message_get_description(message));
                const QString missing = QString::fromUtf8(description.get());
                if (pipeline_->missingDecoder.isEmpty()) {
                    pipeline_->missingDecoder = missing;
                }
                listener_.engineMissingDecoder(missing);
            }
            break;
        case GST_MESSAGE_DURATION_CHANGED:
            pipeline_->askedLength = -1;
            break;
        case GST_MESSAGE_EOS:
            handleEndOfStream();
            break;
        case GST_MESSAGE_STATE_CHANGED:
            handleStateChange(message);
            break;
        default:
            break;
    }
}

void GstEngine::handleStateChange(GstMessage* message) {
    GstState oldState, newState, pending;
    gst_message_parse_state_changed(message, &oldState, &newState, &pending);
    GstObject* source = GST_MESSAGE_SRC(message);
    if (pipeline_->audioSink && source == GST_OBJECT(pipeline_->audioSink.get()) &&
        newState >= GST_STATE_READY) {
        pipeline_->audioAnswered = true;
        soundServerAnswer_.stop();
        return;
    }
    if (source != GST_OBJECT(pipeline_->playbin.get())) {
        return;
    }
    if (newState == GST_STATE_PLAYING) {
        state_ = EngineState::Playing;
        listener_.engineStarted();
    } else if (newState == GST_STATE_PAUSED) {
        state_ = EngineState::Paused;
        if (!ready_) {
            becomeReady();
        }
    }
}

void GstEngine::becomeReady() {
    ready_ = true;
    openingCheck_.stop();
    lostErrorGrace_.stop();
    soundServerAnswer_.stop();
    if (pipeline_->audio == AudioChoice::System && audioSinkIsFake(pipeline_->audioSink.get())) {
        reportSilence();
    }
    tellReady();
}

// The header has been read: the file is open and its length known, while its first frame
// is still being decoded. The watchdogs go on until that frame is there.
void GstEngine::lengthFromHeader(std::int64_t lengthMs) {
    if (ready_ || pipeline_->readyTold || pipeline_->guard->refusal()) {
        return;
    }
    pipeline_->lengthFromHeader = lengthMs;
    tellReady();
}

void GstEngine::tellReady() {
    if (!pipeline_->readyTold) {
        pipeline_->readyTold = true;
        listener_.engineReady();
    }
}

void GstEngine::handleEndOfStream() {
    // A file none of whose streams could be decoded ends at once; that is the missing
    // decoder's failure, not the end of playback.
    if (!pipeline_->missingDecoder.isEmpty() && !hasVideo()) {
        Pad audioInput(pipeline_->audioSink ? gst_element_get_static_pad(pipeline_->audioSink.get(), "sink")
                                            : nullptr);
        if (!audioInput || !gst_pad_has_current_caps(audioInput.get())) {
            fail({EngineFailure::Kind::MissingDecoder, pipeline_->missingDecoder});
            return;
        }
    }
    // The end came early: the file was cut while it played.
    if (fileShrank()) {
        fail({EngineFailure::Kind::Truncated, {}});
        return;
    }
    listener_.engineEndOfStream();
}

void GstEngine::handleError(GstMessage* message) {
    GError* error = nullptr;
    gchar* debug = nullptr;
    gst_message_parse_error(message, &error, &debug);
    Error ownedError(error);
    GMemory<gchar> ownedDebug(debug);
    qCDebug(mediaLog, "%s: error from %s: %s (%s)", fileName_.constData(),
            GST_OBJECT_NAME(GST_MESSAGE_SRC(message)), ownedError ? ownedError->message : "",
            debug ? debug : "");
    if (const std::optional<EngineFailure::Kind> refused = pipeline_->guard->refusal()) {
        fail({*refused, {}});
        return;
    }
    const bool fromAudioSink =
        pipeline_->audioSink &&
        (GST_MESSAGE_SRC(message) == GST_OBJECT(pipeline_->audioSink.get()) ||
         gst_object_has_as_ancestor(GST_MESSAGE_SRC(message), GST_OBJECT(pipeline_->audioSink.get())));
    if (fromAudioSink && pipeline_->audio == AudioChoice::System) {
        // A device was found but does not play: go on without sound.
        audioFailed_ = true;
        reopenSilently();
        return;
    }
    EngineFailure failure;
    failure.kind = fromAudioSink ? EngineFailure::Kind::AudioDevice
                   : ownedError  ? failureKind(ownedError->domain, ownedError->code)
                                 : EngineFailure::Kind::Other;
    failure.detail = failure.kind == EngineFailure::Kind::MissingDecoder ? pipeline_->missingDecoder
                     : ownedError ? QString::fromUtf8(ownedError->message)
                                  : QString();
    fail(failure);
}

void GstEngine::reopenSilently() {
    const QByteArray fileName = fileName_;
    const bool playing = wanted_ == EngineState::Playing;
    EngineFailure failure;
    if (!open(fileName, &failure)) {
        close();
        listener_.engineError({EngineFailure::Kind::Unreadable, failure.detail});
        return;
    }
    if (playing) {
        play();
    }
}

void GstEngine::soundServerSilent() {
    if (!pipeline_ || pipeline_->audioAnswered || pipeline_->audio != AudioChoice::System) {
        return;
    }
    // The sound server took the connection but does not answer: its pipeline is left to
    // its thread, and this file and every later one play silently.
    qCDebug(mediaLog, "the audio output did not answer in %d ms: playing silently", kSoundServerAnswerMs);
    giveUpSoundServer();
    reopenSilently();
}

void GstEngine::checkOpening() {
    if (!pipeline_ || ready_) {
        return;
    }
    // Slow is not broken: as long as the file is being read, decoded or worked on, the
    // open goes on, and the status can say so.
    const Progress now = pipeline_->now();
    const Progress& before = pipeline_->progress;
    const bool working = now.buffers != before.buffers || now.cpuMs - before.cpuMs >= kOpeningCheckMs / 40;
    pipeline_->progress = now;
    if (working) {
        listener_.engineStillOpening();
        openingCheck_.start();
        return;
    }
    fail({EngineFailure::Kind::NoResponse, {}});
}

void GstEngine::errorSeenInside(quint64 generation) {
    // Most errors reach the bus a moment later; the one a bin swallowed is given a little
    // time to show up there first.
    if (pipeline_ && !ready_ && generation == generation_) {
        lostErrorGrace_.start();
    }
}

void GstEngine::errorLost() {
    if (!pipeline_ || ready_) {
        return;
    }
    if (Message error = pipeline_->errors->takeFirstError()) {
        handleError(error.get());
    }
}

}  // namespace velmira::gst
