#include "media/GstEngine.h"

#include <gst/app/gstappsink.h>
#include <gst/pbutils/pbutils.h>
#include <gst/video/video.h>

#include <QMetaObject>
#include <deque>
#include <future>
#include <mutex>
#include <vector>

namespace velmira {

namespace {

EngineFailure::Kind failureKind(const GError* error) {
    if (!error) {
        return EngineFailure::Kind::Other;
    }
    if (error->domain == GST_RESOURCE_ERROR) {
        switch (error->code) {
            case GST_RESOURCE_ERROR_NOT_FOUND:
            case GST_RESOURCE_ERROR_OPEN_READ:
            case GST_RESOURCE_ERROR_OPEN_READ_WRITE:
            case GST_RESOURCE_ERROR_READ:
            case GST_RESOURCE_ERROR_SEEK:
                return EngineFailure::Kind::Unreadable;
            default:
                return EngineFailure::Kind::Other;
        }
    }
    if (error->domain == GST_STREAM_ERROR) {
        switch (error->code) {
            case GST_STREAM_ERROR_TYPE_NOT_FOUND:
                return EngineFailure::Kind::UnknownFormat;
            case GST_STREAM_ERROR_CODEC_NOT_FOUND:
                return EngineFailure::Kind::MissingDecoder;
            case GST_STREAM_ERROR_WRONG_TYPE:
            case GST_STREAM_ERROR_DEMUX:
            case GST_STREAM_ERROR_DECODE:
            case GST_STREAM_ERROR_FORMAT:
            case GST_STREAM_ERROR_FAILED:
                return EngineFailure::Kind::Corrupt;
            default:
                return EngineFailure::Kind::Other;
        }
    }
    if (error->domain == GST_CORE_ERROR && error->code == GST_CORE_ERROR_MISSING_PLUGIN) {
        return EngineFailure::Kind::MissingDecoder;
    }
    return EngineFailure::Kind::Other;
}

// A video frame mapped for reading, kept alive for as long as an image shows it.
struct MappedFrame {
    gst::Sample sample;
    GstVideoFrame frame{};
};

void releaseMappedFrame(void* memory) {
    auto* mapped = static_cast<MappedFrame*>(memory);
    gst_video_frame_unmap(&mapped->frame);
    delete mapped;
}

}  // namespace

struct GstEngine::MessageQueue {
    std::mutex mutex;
    std::deque<gst::Message> waiting;
    bool posted = false;
};

// The state a pipeline is asked for, applied on one of GStreamer's threads: the change
// from nothing to READY opens the audio device, which may take a while. Each request
// applies the latest wish, so requests that run out of order still end in the right state,
// and none is applied once the pipeline is closing.
struct GstEngine::StateRequests {
    std::mutex mutex;
    GstState wanted = GST_STATE_PAUSED;
    bool closing = false;

    // One request: the shared wish, and a reference that keeps the pipeline alive until
    // the request has run.
    struct Request {
        std::shared_ptr<StateRequests> requests;
        gst::Element pipeline;
    };
    static void apply(GstElement* pipeline, gpointer data) {
        StateRequests& requests = *static_cast<Request*>(data)->requests;
        std::lock_guard lock(requests.mutex);
        if (!requests.closing) {
            gst_element_set_state(pipeline, requests.wanted);
        }
    }
    static void release(gpointer data) { delete static_cast<Request*>(data); }
};

struct GstEngine::FrameSlot {
    std::mutex mutex;
    gst::Sample sample;
    bool posted = false;
};

// The file's demuxer is set going while the decoder bin brings it to PAUSED, and an error
// its streaming thread posts in that moment is swallowed by the bin: the pipeline then
// waits for a first frame that never comes. Every error posted anywhere is seen here on its
// way, before a bin can drop it, and kept for the engine whose pipeline holds the element.
struct GstEngine::ErrorWatch {
    GstElement* pipeline = nullptr;
    GstEngine* engine = nullptr;
    quint64 generation = 0;
    gst::Message firstError;
};

namespace {

std::mutex& watchMutex() {
    static std::mutex mutex;
    return mutex;
}

std::vector<GstEngine::ErrorWatch*>& watches() {
    static std::vector<GstEngine::ErrorWatch*> all;
    return all;
}

GType errorWatchTracerType() {
    static const GType type =
        g_type_register_static_simple(GST_TYPE_TRACER, "VelmiraErrorWatch", sizeof(GstTracerClass), nullptr,
                                      sizeof(GstTracer), nullptr, GTypeFlags(0));
    return type;
}

}  // namespace

void GstEngine::onMessagePosted(GObject*, GstClockTime, GstElement* element, GstMessage* message) {
    if (GST_MESSAGE_TYPE(message) != GST_MESSAGE_ERROR) {
        return;
    }
    std::lock_guard lock(watchMutex());
    for (ErrorWatch* watch : watches()) {
        if (watch->firstError ||
            !(element == watch->pipeline ||
              gst_object_has_as_ancestor(GST_OBJECT(element), GST_OBJECT(watch->pipeline)))) {
            continue;
        }
        watch->firstError.reset(gst_message_ref(message));
        GstEngine* engine = watch->engine;
        const quint64 generation = watch->generation;
        QMetaObject::invokeMethod(
            engine, [engine, generation] { engine->errorSeenInside(generation); }, Qt::QueuedConnection);
    }
}

namespace {

struct Initialisation {
    std::once_flag once;
    bool ready = false;
    QString failure;
};

Initialisation& initialisation() {
    static Initialisation state;
    return state;
}

}  // namespace

bool GstEngine::initialise(QString* reason) {
    Initialisation& state = initialisation();
    std::call_once(state.once, [&state] {
        GError* error = nullptr;
        state.ready = gst_init_check(nullptr, nullptr, &error);
        if (!state.ready) {
            gst::Error owned(error);
            state.failure = owned ? QString::fromUtf8(owned->message) : QStringLiteral("gst_init");
        } else {
            gst_pb_utils_init();
            // GStreamer keeps the watch (its hook holds a reference) until it shuts down.
            auto* tracer = static_cast<GstTracer*>(g_object_new(errorWatchTracerType(), nullptr));
            gst_tracing_register_hook(tracer, "element-post-message-pre",
                                      G_CALLBACK(&GstEngine::onMessagePosted));
            gst_object_unref(tracer);
        }
    });
    if (!state.ready && reason) {
        *reason = state.failure;
    }
    return state.ready;
}

void GstEngine::warmUp() {
    // Once, on a thread of its own, after the window has first been painted: the first open
    // then finds GStreamer started (on a new machine that means its plug-in registry built)
    // and the plug-ins of a pipeline loaded. Waited for when the program ends.
    static std::future<void> warming = std::async(std::launch::async, [] {
        if (!initialise(nullptr)) {
            return;
        }
        for (const char* name : {"playbin", "appsink", "fakesink", "videoconvert", "videoscale",
                                 "audioconvert", "audioresample"}) {
            gst::adopt(gst_element_factory_make(name, nullptr));
        }
        // Looking for an audio device reads the sound system's settings once for the process.
        if (gst::Element audio = gst::adopt(gst_element_factory_make("autoaudiosink", nullptr))) {
            gst_element_set_state(audio.get(), GST_STATE_READY);
            gst_element_set_state(audio.get(), GST_STATE_NULL);
        }
    });
}

GstEngine::GstEngine(MediaEngineListener& listener, AudioOutput audio)
    : listener_(listener),
      audio_(audio),
      frameSlot_(std::make_unique<FrameSlot>()),
      messages_(std::make_unique<MessageQueue>()) {
    openingWatchdog_.setSingleShot(true);
    openingWatchdog_.setInterval(kOpeningLimitMs);
    connect(&openingWatchdog_, &QTimer::timeout, this, &GstEngine::openingTimedOut);
    lostErrorGrace_.setSingleShot(true);
    lostErrorGrace_.setInterval(kLostErrorGraceMs);
    connect(&lostErrorGrace_, &QTimer::timeout, this, &GstEngine::errorLost);
}

GstEngine::~GstEngine() {
    close();
}

gst::Element GstEngine::makeAudioSink() {
    if (audio_ == AudioOutput::Automatic && !audioFailed_) {
        // The automatic sink looks for a device on the streaming thread, not here; whether it
        // found one is seen once the file is ready.
        if (gst::Element sink = gst::adopt(gst_element_factory_make("autoaudiosink", nullptr))) {
            return sink;
        }
    }
    // Plays against the clock, so positions and video keep time without sound.
    gst::Element silent = gst::adopt(gst_element_factory_make("fakesink", nullptr));
    if (silent) {
        g_object_set(silent.get(), "sync", TRUE, nullptr);
    }
    reportSilence();
    return silent;
}

void GstEngine::reportSilence() {
    if (!silentReported_) {
        silentReported_ = true;
        listener_.engineSilent();
    }
}

bool GstEngine::audioSinkIsFake() const {
    // The automatic sink falls back to a fake sink of its own when no device answers.
    if (!audioSink_ || !GST_IS_BIN(audioSink_.get())) {
        return false;
    }
    bool fake = false;
    GstIterator* children = gst_bin_iterate_sinks(GST_BIN(audioSink_.get()));
    GValue item = G_VALUE_INIT;
    while (gst_iterator_next(children, &item) == GST_ITERATOR_OK) {
        auto* child = GST_ELEMENT(g_value_get_object(&item));
        GstElementFactory* factory = gst_element_get_factory(child);
        fake = fake || (factory && g_str_equal(gst_plugin_feature_get_name(factory), "fakesink"));
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(children);
    return fake;
}

gst::Element GstEngine::makeVideoSink() {
    // Frames are first made as small as the display (square pixels, aspect kept, never
    // larger), then converted to the display's pixel format, so the conversion works on
    // the small picture and showing a frame is a plain copy. A converter in front lets
    // through what the scaler takes and converts the rest.
    gst::Element bin = gst::adopt(gst_bin_new("videoout"));
    GstElement* front = gst_element_factory_make("videoconvert", nullptr);
    GstElement* scale = gst_element_factory_make("videoscale", nullptr);
    GstElement* size = gst_element_factory_make("capsfilter", nullptr);
    GstElement* convert = gst_element_factory_make("videoconvert", nullptr);
    GstElement* sink = gst_element_factory_make("appsink", nullptr);
    if (!bin || !front || !scale || !size || !convert || !sink) {
        for (GstElement* element : {front, scale, size, convert, sink}) {
            if (element) {
                gst_object_unref(gst_object_ref_sink(element));
            }
        }
        return {};
    }
    gst::Caps bounds(
        gst_caps_new_simple("video/x-raw", "pixel-aspect-ratio", GST_TYPE_FRACTION, 1, 1, nullptr));
    if (videoBounds_.width() > 0 && videoBounds_.height() > 0) {
        gst_caps_set_simple(bounds.get(), "width", GST_TYPE_INT_RANGE, 1, videoBounds_.width(), "height",
                            GST_TYPE_INT_RANGE, 1, videoBounds_.height(), nullptr);
    }
    g_object_set(size, "caps", bounds.get(), nullptr);
    gst::Caps pixels(gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRx", nullptr));
    g_object_set(sink, "caps", pixels.get(), "sync", TRUE, "qos", TRUE, "max-buffers", 1, "drop", TRUE,
                 "enable-last-sample", FALSE, "emit-signals", TRUE, nullptr);
    g_signal_connect(sink, "new-sample", G_CALLBACK(&GstEngine::onNewSample), this);
    appSink_ = gst::Element(GST_ELEMENT(gst_object_ref(sink)));
    gst_bin_add_many(GST_BIN(bin.get()), front, scale, size, convert, sink, nullptr);
    gst_element_link_many(front, scale, size, convert, sink, nullptr);
    gst::Pad input(gst_element_get_static_pad(front, "sink"));
    gst_element_add_pad(bin.get(), gst_ghost_pad_new("sink", input.get()));
    return bin;
}

bool GstEngine::open(const QByteArray& fileName, QString* reason) {
    close();
    if (!initialise(reason)) {
        return false;
    }
    GError* error = nullptr;
    gst::GMemory<gchar> uri(gst_filename_to_uri(fileName.constData(), &error));
    gst::Error uriError(error);
    if (!uri) {
        if (reason) {
            *reason = uriError ? QString::fromUtf8(uriError->message) : QString();
        }
        return false;
    }
    pipeline_ = gst::adopt(gst_element_factory_make("playbin", nullptr));
    if (!pipeline_) {
        if (reason) {
            *reason = QStringLiteral("playbin");
        }
        return false;
    }
    fileName_ = fileName;
    audioSink_ = makeAudioSink();
    videoSink_ = makeVideoSink();
    // Subtitles and visualisations are not wanted: audio and video only, and the video
    // sink does its own scaling and conversion.
    constexpr int kVideo = 0x1, kAudio = 0x2, kNativeVideo = 0x40;
    g_object_set(pipeline_.get(), "uri", uri.get(), "audio-sink", audioSink_.get(), "video-sink",
                 videoSink_.get(), "flags", kAudio | kVideo | kNativeVideo, nullptr);
    bus_.reset(gst_element_get_bus(pipeline_.get()));
    ++generation_;
    gst_bus_set_sync_handler(bus_.get(), &GstEngine::onBusMessage, this, nullptr);
    errorWatch_ = std::make_unique<ErrorWatch>();
    errorWatch_->pipeline = pipeline_.get();
    errorWatch_->engine = this;
    errorWatch_->generation = generation_.load();
    {
        std::lock_guard lock(watchMutex());
        watches().push_back(errorWatch_.get());
    }
    state_ = EngineState::Opening;
    wanted_ = EngineState::Paused;
    ready_ = false;
    openingWatchdog_.start();
    stateRequests_ = std::make_shared<StateRequests>();
    // Returns at once: the pipeline prerolls on its own threads and reports on the bus.
    requestState(GST_STATE_PAUSED);
    return true;
}

void GstEngine::play() {
    if (!pipeline_) {
        return;
    }
    wanted_ = EngineState::Playing;
    requestState(GST_STATE_PLAYING);
}

void GstEngine::pause() {
    if (!pipeline_) {
        return;
    }
    wanted_ = EngineState::Paused;
    requestState(GST_STATE_PAUSED);
}

void GstEngine::requestState(GstState state) {
    {
        std::lock_guard lock(stateRequests_->mutex);
        stateRequests_->wanted = state;
    }
    auto* request = new StateRequests::Request{stateRequests_,
                                               gst::Element(GST_ELEMENT(gst_object_ref(pipeline_.get())))};
    gst_element_call_async(pipeline_.get(), &StateRequests::apply, request, &StateRequests::release);
}

void GstEngine::seekToStart() {
    if (pipeline_) {
        gst_element_seek_simple(pipeline_.get(), GST_FORMAT_TIME,
                                GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_KEY_UNIT), 0);
    }
}

void GstEngine::close() {
    if (!pipeline_) {
        return;
    }
    ++generation_;
    openingWatchdog_.stop();
    lostErrorGrace_.stop();
    if (appSink_) {
        g_signal_handlers_disconnect_by_data(appSink_.get(), this);
    }
    {
        // Waits for a state change under way, which is short once the device is open.
        std::lock_guard lock(stateRequests_->mutex);
        stateRequests_->closing = true;
    }
    // Stopping joins the streaming threads, so no thread is left inside the bus handler
    // once it is taken away.
    gst_element_set_state(pipeline_.get(), GST_STATE_NULL);
    gst_bus_set_sync_handler(bus_.get(), nullptr, nullptr, nullptr);
    {
        std::lock_guard lock(watchMutex());
        std::erase(watches(), errorWatch_.get());
    }
    errorWatch_.reset();
    {
        std::lock_guard lock(frameSlot_->mutex);
        frameSlot_->sample.reset();
    }
    {
        std::lock_guard lock(messages_->mutex);
        messages_->waiting.clear();
    }
    bus_.reset();
    videoSink_.reset();
    appSink_.reset();
    audioSink_.reset();
    pipeline_.reset();
    state_ = EngineState::Closed;
    wanted_ = EngineState::Closed;
    ready_ = false;
}

std::int64_t GstEngine::positionMs() const {
    gint64 position = 0;
    if (pipeline_ && gst_element_query_position(pipeline_.get(), GST_FORMAT_TIME, &position) &&
        position > 0) {
        return position / GST_MSECOND;
    }
    return 0;
}

std::int64_t GstEngine::lengthMs() const {
    gint64 duration = 0;
    if (pipeline_ && gst_element_query_duration(pipeline_.get(), GST_FORMAT_TIME, &duration) &&
        duration > 0) {
        return duration / GST_MSECOND;
    }
    return 0;
}

bool GstEngine::hasVideo() const {
    gint videoStreams = 0;
    if (pipeline_) {
        g_object_get(pipeline_.get(), "n-video", &videoStreams, nullptr);
    }
    return videoStreams > 0;
}

GstBusSyncReply GstEngine::onBusMessage(GstBus*, GstMessage* message, gpointer self) {
    // Any thread: queue the message, and wake the user-interface thread once for every
    // batch of messages.
    auto* engine = static_cast<GstEngine*>(self);
    bool post = false;
    {
        std::lock_guard lock(engine->messages_->mutex);
        engine->messages_->waiting.emplace_back(message);
        post = !engine->messages_->posted;
        engine->messages_->posted = true;
    }
    if (post) {
        QMetaObject::invokeMethod(
            engine, [engine] { engine->pollBus(); }, Qt::QueuedConnection);
    }
    return GST_BUS_DROP;
}

void GstEngine::pollBus() {
    // Each message may close or reopen the pipeline, which empties the queue, so the queue
    // is looked at again for every message.
    for (;;) {
        gst::Message message;
        {
            std::lock_guard lock(messages_->mutex);
            if (messages_->waiting.empty()) {
                messages_->posted = false;
                return;
            }
            message = std::move(messages_->waiting.front());
            messages_->waiting.pop_front();
        }
        handleMessage(message.get());
    }
}

void GstEngine::handleError(GstMessage* message) {
    GError* error = nullptr;
    gchar* debug = nullptr;
    gst_message_parse_error(message, &error, &debug);
    gst::Error ownedError(error);
    gst::GMemory<gchar> ownedDebug(debug);
    const bool fromAudioSink =
        audioSink_ && gst_object_has_as_ancestor(GST_MESSAGE_SRC(message), GST_OBJECT(audioSink_.get()));
    if (fromAudioSink && audio_ == AudioOutput::Automatic && !audioFailed_) {
        // A device was found but does not play: go on without sound.
        audioFailed_ = true;
        reopenSilently();
        return;
    }
    EngineFailure failure;
    failure.kind = fromAudioSink ? EngineFailure::Kind::AudioDevice : failureKind(ownedError.get());
    failure.detail = ownedError ? QString::fromUtf8(ownedError->message) : QString();
    close();
    listener_.engineError(failure);
}

void GstEngine::reopenSilently() {
    const QByteArray fileName = fileName_;
    const bool playing = wanted_ == EngineState::Playing;
    QString reason;
    if (!open(fileName, &reason)) {
        listener_.engineError({EngineFailure::Kind::Other, reason});
        return;
    }
    if (playing) {
        play();
    }
}

void GstEngine::openingTimedOut() {
    // A demuxer that fails while it is being plugged in can lose its error inside the
    // decoder bin, and the pipeline then never prerolls: give up instead of waiting.
    if (pipeline_ && !ready_) {
        close();
        listener_.engineError({EngineFailure::Kind::NoResponse, QString()});
    }
}

void GstEngine::errorSeenInside(quint64 generation) {
    // Most errors reach the bus a moment later; the one a bin swallowed is given a little
    // time to show up there first.
    if (pipeline_ && !ready_ && generation == generation_.load()) {
        lostErrorGrace_.start();
    }
}

void GstEngine::errorLost() {
    if (!pipeline_ || ready_ || !errorWatch_) {
        return;
    }
    gst::Message error;
    {
        std::lock_guard lock(watchMutex());
        error = std::move(errorWatch_->firstError);
    }
    if (error) {
        handleError(error.get());
    }
}

void GstEngine::handleMessage(GstMessage* message) {
    switch (GST_MESSAGE_TYPE(message)) {
        case GST_MESSAGE_ERROR:
            handleError(message);
            break;
        case GST_MESSAGE_ELEMENT:
            if (gst_is_missing_plugin_message(message)) {
                gst::GMemory<gchar> description(gst_missing_plugin_message_get_description(message));
                listener_.engineMissingDecoder(QString::fromUtf8(description.get()));
            }
            break;
        case GST_MESSAGE_EOS:
            listener_.engineEndOfStream();
            break;
        case GST_MESSAGE_STATE_CHANGED:
            if (GST_MESSAGE_SRC(message) == GST_OBJECT(pipeline_.get())) {
                GstState oldState, newState, pending;
                gst_message_parse_state_changed(message, &oldState, &newState, &pending);
                if (newState == GST_STATE_PLAYING) {
                    state_ = EngineState::Playing;
                    listener_.engineStarted();
                } else if (newState == GST_STATE_PAUSED) {
                    state_ = EngineState::Paused;
                    if (!ready_) {
                        ready_ = true;
                        openingWatchdog_.stop();
                        lostErrorGrace_.stop();
                        if (audio_ == AudioOutput::Automatic && !audioFailed_ && audioSinkIsFake()) {
                            reportSilence();
                        }
                        listener_.engineReady();
                    }
                }
            }
            break;
        default:
            break;
    }
}

GstFlowReturn GstEngine::onNewSample(GstElement* sink, gpointer self) {
    auto* engine = static_cast<GstEngine*>(self);
    gst::Sample sample(gst_app_sink_pull_sample(GST_APP_SINK(sink)));
    if (!sample) {
        return GST_FLOW_OK;
    }
    bool post = false;
    {
        std::lock_guard lock(engine->frameSlot_->mutex);
        engine->frameSlot_->sample = std::move(sample);
        post = !engine->frameSlot_->posted;
        engine->frameSlot_->posted = true;
    }
    if (post) {
        const quint64 generation = engine->generation_.load();
        QMetaObject::invokeMethod(
            engine, [engine, generation] { engine->deliverFrame(generation); }, Qt::QueuedConnection);
    }
    return GST_FLOW_OK;
}

void GstEngine::deliverFrame(quint64 generation) {
    gst::Sample sample;
    {
        std::lock_guard lock(frameSlot_->mutex);
        sample = std::move(frameSlot_->sample);
        frameSlot_->posted = false;
    }
    if (!sample || generation != generation_.load()) {
        return;
    }
    GstVideoInfo info;
    GstCaps* caps = gst_sample_get_caps(sample.get());
    GstBuffer* buffer = gst_sample_get_buffer(sample.get());
    if (!caps || !buffer || !gst_video_info_from_caps(&info, caps)) {
        return;
    }
    auto* mapped = new MappedFrame{std::move(sample)};
    if (!gst_video_frame_map(&mapped->frame, &info, buffer, GST_MAP_READ)) {
        delete mapped;
        return;
    }
    // The image shows the mapped buffer itself; the buffer goes back when the image goes.
    const QImage frame(static_cast<const uchar*>(GST_VIDEO_FRAME_PLANE_DATA(&mapped->frame, 0)),
                       GST_VIDEO_INFO_WIDTH(&info), GST_VIDEO_INFO_HEIGHT(&info),
                       GST_VIDEO_FRAME_PLANE_STRIDE(&mapped->frame, 0), QImage::Format_RGB32,
                       &releaseMappedFrame, mapped);
    listener_.engineVideoFrame(frame);
}

}  // namespace velmira
