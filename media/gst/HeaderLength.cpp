#include "media/gst/HeaderLength.h"

#include <array>
#include <atomic>
#include <cstring>
#include <memory>

#include "base/HandOver.h"

namespace velmira::gst {

namespace {

constexpr const char* kLengthName = "velmira-header-length";

// Their length is a field of the header; others (MPEG streams) estimate it from what they
// have read, and their first guess can be far off.
constexpr std::array kHeaderDemuxers{"qtdemux", "avidemux", "wavparse", "asfdemux", "matroskademux"};

// The pipeline pointer is bare: a counted one would form a cycle, since the pipeline's own handler
// holds a share of this.
struct Watch {
    GstElement* pipeline = nullptr;
    std::atomic<bool> posted{false};
};
using Share = std::shared_ptr<Watch>;

// A share is made on one thread and read, then dropped, on GStreamer's pooled streaming
// threads, which take it over first.
Share* newShare(Share share) {
    auto* made = new Share(std::move(share));
    handOver(made);
    return made;
}

Watch& watchOf(gpointer data) {
    takeOver(data);
    return **static_cast<Share*>(data);
}

// GLib drops a handler's share when its element goes.
void releaseShare(gpointer data, GClosure*) {
    takeOver(data);
    delete static_cast<Share*>(data);
}

void padAdded(GstElement*, GstPad* pad, gpointer data) {
    Watch& watch = watchOf(data);
    if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC || watch.posted.load()) {
        return;
    }
    gint64 duration = 0;
    // The exchange comes last, so a pad that cannot answer leaves the chance to the next one, and
    // of two answering at once only one posts.
    if (!gst_pad_query_duration(pad, GST_FORMAT_TIME, &duration) || duration <= 0 ||
        watch.posted.exchange(true)) {
        return;
    }
    gst_element_post_message(
        watch.pipeline, gst_message_new_application(
                            GST_OBJECT(watch.pipeline),
                            gst_structure_new(kLengthName, "duration", G_TYPE_INT64, duration, nullptr)));
}

void elementAdded(GstBin*, GstBin*, GstElement* element, gpointer data) {
    takeOver(data);
    GstElementFactory* factory = gst_element_get_factory(element);
    const char* name = factory ? GST_OBJECT_NAME(factory) : nullptr;
    bool header = false;
    for (const char* demuxer : kHeaderDemuxers) {
        header = header || (name && std::strcmp(name, demuxer) == 0);
    }
    if (header) {
        g_signal_connect_data(element, "pad-added", G_CALLBACK(&padAdded),
                              newShare(*static_cast<Share*>(data)), &releaseShare, GConnectFlags(0));
    }
}

}  // namespace

HeaderLength::HeaderLength(GstElement* pipeline) : pipeline_(pipeline) {
    auto watch = std::make_shared<Watch>();
    watch->pipeline = pipeline;
    handler_ = g_signal_connect_data(pipeline, "deep-element-added", G_CALLBACK(&elementAdded),
                                     newShare(std::move(watch)), &releaseShare, GConnectFlags(0));
}

HeaderLength::~HeaderLength() {
    if (handler_ != 0) {
        // The pipeline must still exist here, as no reference to it is held.
        g_signal_handler_disconnect(pipeline_, handler_);
    }
}

std::optional<std::int64_t> HeaderLength::lengthIn(GstMessage* message) {
    const GstStructure* structure = gst_message_get_structure(message);
    gint64 duration = 0;
    if (GST_MESSAGE_TYPE(message) != GST_MESSAGE_APPLICATION || !structure ||
        !gst_structure_has_name(structure, kLengthName) ||
        !gst_structure_get_int64(structure, "duration", &duration)) {
        return std::nullopt;
    }
    // Whole milliseconds, the rest cut off: 1,999,999 ns gives 1.
    return duration / GST_MSECOND;
}

}  // namespace velmira::gst
