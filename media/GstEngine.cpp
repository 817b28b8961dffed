#include "media/GstEngine.h"

#include <QMetaObject>
#include <QPointer>
#include <gst/app/gstappsink.h>
#include <gst/pbutils/pbutils.h>
#include <gst/video/video.h>
#include <mutex>

namespace velmira {

struct GstEngine::FrameSlot {
    std::mutex mutex;
    gst::Sample sample;
    bool posted = false;
};

bool GstEngine::initialise(QString* reason) {
    static bool tried = false;
    static bool ready = false;
    static QString failure;
    if (!tried) {
        tried = true;
        GError* error = nullptr;
        ready = gst_init_check(nullptr, nullptr, &error);
        if (!ready) {
            gst::Error owned(error);
            failure = owned ? QString::fromUtf8(owned->message) : QStringLiteral("gst_init");
        } else {
            gst_pb_utils_init();
        }
    }
    if (!ready && reason) {
        *reason = failure;
    }
    return ready;
}

GstEngine::GstEngine(MediaEngineListener& listener, AudioOutput audio)
    : listener_(listener), audio_(audio), frameSlot_(std::make_unique<FrameSlot>()) {
    busPoll_.setInterval(10);
    connect(&busPoll_, &QTimer::timeout, this, &GstEngine::pollBus);
}

GstEngine::~GstEngine() { close(); }

gst::Element GstEngine::makeAudioSink() {
    if (audio_ == AudioOutput::Automatic) {
        gst::Element sink = gst::adopt(gst_element_factory_make("autoaudiosink", nullptr));
        // A sink that cannot reach READY has no device behind it.
        if (sink && gst_element_set_state(sink.get(), GST_STATE_READY) != GST_STATE_CHANGE_FAILURE) {
            bool fake = false;
            if (GST_IS_BIN(sink.get())) {
                GstIterator* children = gst_bin_iterate_sinks(GST_BIN(sink.get()));
                GValue item = G_VALUE_INIT;
                while (gst_iterator_next(children, &item) == GST_ITERATOR_OK) {
                    auto* child = GST_ELEMENT(g_value_get_object(&item));
                    GstElementFactory* factory = gst_element_get_factory(child);
                    fake = fake || (factory && g_str_equal(gst_plugin_feature_get_name(factory), "fakesink"));
                    g_value_reset(&item);
                }
                g_value_unset(&item);
                gst_iterator_free(children);
            }
            gst_element_set_state(sink.get(), GST_STATE_NULL);
            if (!fake) {
                return sink;
            }
        } else if (sink) {
            gst_element_set_state(sink.get(), GST_STATE_NULL);
        }
    }
    // Plays against the clock, so positions and video keep time without sound.
    gst::Element silent = gst::adopt(gst_element_factory_make("fakesink", nullptr));
    if (silent) {
        g_object_set(silent.get(), "sync", TRUE, nullptr);
    }
    if (!silentReported_) {
        silentReported_ = true;
        listener_.engineSilent();
    }
    return silent;
}

gst::Element GstEngine::makeVideoSink() {
    gst::Element sink = gst::adopt(gst_element_factory_make("appsink", nullptr));
    if (!sink) {
        return sink;
    }
    gst::Caps caps(gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRx", nullptr));
    g_object_set(sink.get(), "caps", caps.get(), "sync", TRUE, "max-buffers", 1, "drop", TRUE, "emit-signals",
                 TRUE, nullptr);
    g_signal_connect(sink.get(), "new-sample", G_CALLBACK(&GstEngine::onNewSample), this);
    return sink;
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
    gst::Element audioSink = makeAudioSink();
    videoSink_ = makeVideoSink();
    // Subtitles and visualisations are not wanted: audio and video only.
    g_object_set(pipeline_.get(), "uri", uri.get(), "audio-sink", audioSink.get(), "video-sink",
                 videoSink_.get(), "flags", 0x3, nullptr);
    bus_.reset(gst_element_get_bus(pipeline_.get()));
    ++generation_;
    state_ = EngineState::Opening;
    wanted_ = EngineState::Paused;
    busPoll_.start();
    if (gst_element_set_state(pipeline_.get(), GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE) {
        // The reason arrives as an error message on the bus.
        pollBus();
    }
    return true;
}

void GstEngine::play() {
    if (!pipeline_) {
        return;
    }
    wanted_ = EngineState::Playing;
    gst_element_set_state(pipeline_.get(), GST_STATE_PLAYING);
}

void GstEngine::pause() {
    if (!pipeline_) {
        return;
    }
    wanted_ = EngineState::Paused;
    gst_element_set_state(pipeline_.get(), GST_STATE_PAUSED);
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
    busPoll_.stop();
    g_signal_handlers_disconnect_by_data(videoSink_.get(), this);
    gst_element_set_state(pipeline_.get(), GST_STATE_NULL);
    {
        std::lock_guard lock(frameSlot_->mutex);
        frameSlot_->sample.reset();
    }
    bus_.reset();
    videoSink_.reset();
    pipeline_.reset();
    state_ = EngineState::Closed;
    wanted_ = EngineState::Closed;
}

std::int64_t GstEngine::positionMs() const {
    gint64 position = 0;
    if (pipeline_ && gst_element_query_position(pipeline_.get(), GST_FORMAT_TIME, &position)) {
        return position / GST_MSECOND;
    }
    return 0;
}

std::int64_t GstEngine::lengthMs() const {
    gint64 duration = 0;
    if (pipeline_ && gst_element_query_duration(pipeline_.get(), GST_FORMAT_TIME, &duration) && duration > 0) {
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

void GstEngine::pollBus() {
    // Each message may close the pipeline, so the bus is looked up again every time.
    for (int handled = 0; handled < 64 && bus_; ++handled) {
        gst::Message message(gst_bus_pop(bus_.get()));
        if (!message) {
            break;
        }
        handleMessage(message.get());
    }
}

void GstEngine::handleMessage(GstMessage* message) {
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ERROR: {
        GError* error = nullptr;
        gchar* debug = nullptr;
        gst_message_parse_error(message, &error, &debug);
        gst::Error ownedError(error);
        gst::GMemory<gchar> ownedDebug(debug);
        const QString reason = ownedError ? QString::fromUtf8(ownedError->message) : QString();
        close();
        listener_.engineError(reason);
        break;
    }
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
        QMetaObject::invokeMethod(engine, [engine, generation] { engine->deliverFrame(generation); },
                                  Qt::QueuedConnection);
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
    GstVideoFrame frame;
    if (!gst_video_frame_map(&frame, &info, buffer, GST_MAP_READ)) {
        return;
    }
    const QImage view(static_cast<const uchar*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0)), GST_VIDEO_INFO_WIDTH(&info),
                      GST_VIDEO_INFO_HEIGHT(&info), GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0), QImage::Format_RGB32);
    const QImage copy = view.copy();
    gst_video_frame_unmap(&frame);
    listener_.engineVideoFrame(copy);
}

}  // namespace velmira
