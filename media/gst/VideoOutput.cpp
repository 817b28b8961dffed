#include "media/gst/VideoOutput.h"

#include <gst/app/gstappsink.h>
#include <gst/video/video.h>
#include <gst/video/videooverlay.h>

#include <algorithm>
#include <atomic>
#include <mutex>

#include "base/WindowQueue.h"
#include "media/MediaEngine.h"
#include "media/gst/FrameScale.h"

namespace velmira::gst {

struct VideoOutput::Link {
    std::mutex mutex;
    Sample sample;
    bool posted = false;
    // Set under the mutex; the window sink's probe reads it without taking it.
    std::atomic<bool> attached{true};
    WindowQueue* receiver = nullptr;
    Delivery delivery;
    // Window thread only: the layout of the last frame, read again only when its caps change.
    Caps caps;
    GstVideoInfo info{};
    // Drawing into a window: the display's size, the filter that sets the frame's size, the
    // sink, and whether the sink has been given the window yet (streaming thread only). The
    // elements belong to the bin, which outlives the probes that read them; a reference
    // here would hold the sink's pad, whose probe holds this link.
    QSize bounds;
    quintptr window = 0;
    GstElement* sizeFilter = nullptr;
    GstElement* windowSink = nullptr;
    bool windowGiven = false;
    std::atomic<bool> drawnPending{false};
};

namespace {

using Link = VideoOutput::Link;

// A video frame mapped for reading, kept alive for as long as an image shows it.
struct MappedFrame {
    Sample sample;
    GstVideoFrame frame{};
};

void releaseMappedFrame(void* memory) {
    auto* mapped = static_cast<MappedFrame*>(memory);
    gst_video_frame_unmap(&mapped->frame);
    delete mapped;
}

void deliverFrame(const std::shared_ptr<Link>& link) {
    Sample sample;
    std::function<void(const QImage&)> deliver;
    {
        std::lock_guard lock(link->mutex);
        sample = std::move(link->sample);
        link->posted = false;
        if (!link->attached) {
            return;
        }
        deliver = link->delivery.frame;
    }
    GstCaps* caps = sample ? gst_sample_get_caps(sample.get()) : nullptr;
    GstBuffer* buffer = sample ? gst_sample_get_buffer(sample.get()) : nullptr;
    if (!caps || !buffer) {
        return;
    }
    if (caps != link->caps.get() && !(link->caps && gst_caps_is_equal(caps, link->caps.get()))) {
        link->caps.reset();
        if (!gst_video_info_from_caps(&link->info, caps)) {
            return;
        }
        link->caps.reset(gst_caps_ref(caps));
    }
    const GstVideoInfo& info = link->info;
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
    deliver(frame);
}

// On the streaming thread: keep the newest sample, and wake the window thread once for
// however many arrive before it looks. Called straight by the sink, with no signal emission
// (and its marshalling of arguments) for each frame.
GstFlowReturn newSample(GstAppSink* sink, gpointer data) {
    const std::shared_ptr<Link>& link = *static_cast<std::shared_ptr<Link>*>(data);
    Sample sample(gst_app_sink_pull_sample(sink));
    if (!sample) {
        return GST_FLOW_OK;
    }
    std::lock_guard lock(link->mutex);
    if (!link->attached) {
        return GST_FLOW_OK;
    }
    link->sample = std::move(sample);
    if (!link->posted) {
        link->posted = true;
        link->receiver->post([link] { deliverFrame(link); });
    }
    return GST_FLOW_OK;
}

void releaseLink(gpointer data) {
    delete static_cast<std::shared_ptr<Link>*>(data);
}

// Runs fn on the receiver's thread unless the output was detached by then.
void post(const std::shared_ptr<Link>& link, std::function<void()> fn) {
    link->receiver->post([link, fn = std::move(fn)] {
        {
            std::lock_guard lock(link->mutex);
            if (!link->attached) {
                return;
            }
        }
        fn();
    });
}

}  // namespace

QSize VideoOutput::shownSize(GstCaps* caps, const QSize& bounds) {
    GstVideoInfo info;
    if (!caps || !gst_video_info_from_caps(&info, caps)) {
        return {};
    }
    return shownFrameSize(QSize(GST_VIDEO_INFO_WIDTH(&info), GST_VIDEO_INFO_HEIGHT(&info)),
                          GST_VIDEO_INFO_PAR_N(&info), GST_VIDEO_INFO_PAR_D(&info), bounds);
}

namespace {

// On the streaming thread, as a decoded stream's caps come in and before the scaler sees
// them: the frames are to be made exactly the size they show at, the sink gets the window
// (once; it opened its display as it went to READY), and the window thread hears the size.
GstPadProbeReturn streamCaps(GstPad*, GstPadProbeInfo* info, gpointer data) {
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    if (GST_EVENT_TYPE(event) != GST_EVENT_CAPS) {
        return GST_PAD_PROBE_OK;
    }
    const std::shared_ptr<Link>& link = *static_cast<std::shared_ptr<Link>*>(data);
    GstCaps* caps = nullptr;
    gst_event_parse_caps(event, &caps);
    const QSize shown = VideoOutput::shownSize(caps, link->bounds);
    if (shown.isEmpty()) {
        return GST_PAD_PROBE_OK;  // the budget refuses it
    }
    Caps exact(gst_caps_new_simple("video/x-raw", "width", G_TYPE_INT, shown.width(), "height", G_TYPE_INT,
                                   shown.height(), "pixel-aspect-ratio", GST_TYPE_FRACTION, 1, 1, nullptr));
    g_object_set(link->sizeFilter, "caps", exact.get(), nullptr);
    if (!link->windowGiven) {
        link->windowGiven = true;
        gst_video_overlay_set_window_handle(GST_VIDEO_OVERLAY(link->windowSink), link->window);
    }
    link->drawnPending = true;
    post(link, [link, shown] { link->delivery.windowFrameSize(shown); });
    return GST_PAD_PROBE_OK;
}

// On the streaming thread, for each frame the window sink is about to draw: none once the
// output is detached (the window may go), and word of the first one of each size.
GstPadProbeReturn windowFrame(GstPad*, GstPadProbeInfo*, gpointer data) {
    const std::shared_ptr<Link>& link = *static_cast<std::shared_ptr<Link>*>(data);
    if (!link->attached) {
        return GST_PAD_PROBE_DROP;
    }
    if (link->drawnPending.exchange(false)) {
        post(link, [link] { link->delivery.windowFrameDrawn(); });
    }
    return GST_PAD_PROBE_OK;
}

}  // namespace

VideoOutput::VideoOutput(const QSize& bounds, quintptr window, WindowQueue* receiver, Delivery delivery)
    : link_(std::make_shared<Link>()) {
    link_->receiver = receiver;
    link_->delivery = std::move(delivery);
    link_->bounds = bounds;
    link_->window = window;
    // Frames are first scaled (square pixels, aspect kept), then converted to the display's
    // pixel format, so the conversion works on the small picture and showing a frame is a
    // plain copy. A converter in front lets through what the scaler takes and converts the
    // rest. Into a window the frame is made exactly the size it shows at; handed over, it is
    // made as small as the display and never larger, and the box scales it.
    Element bin = adopt(gst_bin_new("videoout"));
    GstElement* budget = gst_element_factory_make("capsfilter", "framebudget");
    GstElement* front = gst_element_factory_make("videoconvert", nullptr);
    GstElement* scale = gst_element_factory_make("videoscale", nullptr);
    GstElement* size = gst_element_factory_make("capsfilter", nullptr);
    GstElement* convert = gst_element_factory_make("videoconvert", nullptr);
    GstElement* sink = window ? gst_element_factory_make("ximagesink", nullptr) : nullptr;
    const bool intoWindow = sink != nullptr;
    if (!sink) {
        sink = gst_element_factory_make("appsink", nullptr);
    }
    if (!bin || !budget || !front || !scale || !size || !convert || !sink) {
        for (GstElement* element : {budget, front, scale, size, convert, sink}) {
            if (element) {
                gst_object_unref(gst_object_ref_sink(element));
            }
        }
        return;
    }
    Caps largest(gst_caps_new_simple("video/x-raw", "width", GST_TYPE_INT_RANGE, 1,
                                     MediaEngine::kFrameSideLimit, "height", GST_TYPE_INT_RANGE, 1,
                                     MediaEngine::kFrameSideLimit, nullptr));
    g_object_set(budget, "caps", largest.get(), nullptr);
    Caps shown(gst_caps_new_simple("video/x-raw", "pixel-aspect-ratio", GST_TYPE_FRACTION, 1, 1, nullptr));
    if (bounds.width() > 0 && bounds.height() > 0) {
        gst_caps_set_simple(shown.get(), "width", GST_TYPE_INT_RANGE, 1, bounds.width(), "height",
                            GST_TYPE_INT_RANGE, 1, bounds.height(), nullptr);
    }
    g_object_set(size, "caps", shown.get(), nullptr);
    if (intoWindow) {
        // The sink draws again what the window shows when it is uncovered; nothing else of
        // the window is its business.
        g_object_set(sink, "handle-events", TRUE, "handle-expose", TRUE, "force-aspect-ratio", FALSE,
                     "enable-last-sample", FALSE, "qos", TRUE, nullptr);
        link_->sizeFilter = size;
        link_->windowSink = sink;
        Pad input(gst_element_get_static_pad(budget, "sink"));
        gst_pad_add_probe(input.get(), GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, &streamCaps,
                          new std::shared_ptr<Link>(link_), &releaseLink);
        Pad drawn(gst_element_get_static_pad(sink, "sink"));
        gst_pad_add_probe(drawn.get(), GST_PAD_PROBE_TYPE_BUFFER, &windowFrame,
                          new std::shared_ptr<Link>(link_), &releaseLink);
    } else {
        Caps pixels(gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRx", nullptr));
        g_object_set(sink, "caps", pixels.get(), "sync", TRUE, "qos", TRUE, "max-buffers", 1, "drop", TRUE,
                     "enable-last-sample", FALSE, "emit-signals", FALSE, nullptr);
        GstAppSinkCallbacks callbacks{};
        callbacks.new_sample = &newSample;
        gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, new std::shared_ptr<Link>(link_),
                                   &releaseLink);
    }
    sink_ = share(sink);
    gst_bin_add_many(GST_BIN(bin.get()), budget, front, scale, size, convert, sink, nullptr);
    gst_element_link_many(budget, front, scale, size, convert, sink, nullptr);
    Pad input(gst_element_get_static_pad(budget, "sink"));
    gst_element_add_pad(bin.get(), gst_ghost_pad_new("sink", input.get()));
    bin_ = std::move(bin);
}

VideoOutput::~VideoOutput() {
    detach();
}

bool VideoOutput::hasVideo() const {
    if (!sink_) {
        return false;
    }
    Pad input(gst_element_get_static_pad(sink_.get(), "sink"));
    return input && gst_pad_has_current_caps(input.get());
}

void VideoOutput::detach() {
    Sample dropped;
    std::lock_guard lock(link_->mutex);
    link_->attached = false;
    dropped = std::move(link_->sample);
}

}  // namespace velmira::gst
