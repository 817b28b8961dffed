#include "media/gst/ErrorWatch.h"

#include <mutex>
#include <vector>

namespace velmira::gst {

const char* const kRefusedRedirect = "velmira-refused-redirect";

namespace {

std::mutex& watchMutex() {
    static std::mutex mutex;
    return mutex;
}

std::vector<ErrorCatch*>& catches() {
    static std::vector<ErrorCatch*> all;
    return all;
}

GType errorWatchTracerType() {
    static const GType type =
        g_type_register_static_simple(GST_TYPE_TRACER, "VelmiraErrorWatch", sizeof(GstTracerClass), nullptr,
                                      sizeof(GstTracer), nullptr, GTypeFlags(0));
    return type;
}

}  // namespace

// A reference movie's redirect would be followed by the bins it passes on its way to the
// bus. Renamed before it is posted, it reaches the engine as a refusal and nobody follows it.
void neutraliseRedirect(GstMessage* message) {
    const GstStructure* structure = gst_message_get_structure(message);
    if (!structure || !gst_structure_has_name(structure, "redirect")) {
        return;
    }
    if (gst_mini_object_is_writable(GST_MINI_OBJECT_CAST(message))) {
        gst_structure_set_name(gst_message_writable_structure(message), kRefusedRedirect);
    }
}

// A demuxer that posts a redirect also names the location in its error's details, where
// the bins above would take it up.
void dropRedirectDetails(GstMessage* message) {
    const GstStructure* details = nullptr;
    gst_message_parse_error_details(message, &details);
    if (!details || !gst_structure_has_field(details, "redirect-location") ||
        !gst_mini_object_is_writable(GST_MINI_OBJECT_CAST(message))) {
        return;
    }
    Structure stripped(gst_structure_copy(details));
    gst_structure_remove_field(stripped.get(), "redirect-location");
    gst_structure_set(gst_message_writable_structure(message), "details", GST_TYPE_STRUCTURE, stripped.get(),
                      nullptr);
}

struct ErrorWatchHook {
    static void messagePosted(GObject*, GstClockTime, GstElement* element, GstMessage* message) {
        if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ELEMENT) {
            neutraliseRedirect(message);
            return;
        }
        if (GST_MESSAGE_TYPE(message) != GST_MESSAGE_ERROR) {
            return;
        }
        dropRedirectDetails(message);
        std::lock_guard lock(watchMutex());
        for (ErrorCatch* watch : catches()) {
            if (watch->firstError_ ||
                !(element == watch->pipeline_ ||
                  gst_object_has_as_ancestor(GST_OBJECT(element), GST_OBJECT(watch->pipeline_)))) {
                continue;
            }
            watch->firstError_.reset(gst_message_ref(message));
            watch->seen_();
        }
    }
};

void registerErrorWatch() {
    // GStreamer keeps the watch (its hook holds a reference) until it shuts down.
    auto* tracer = static_cast<GstTracer*>(g_object_new(errorWatchTracerType(), nullptr));
    gst_tracing_register_hook(tracer, "element-post-message-pre", G_CALLBACK(&ErrorWatchHook::messagePosted));
    gst_object_unref(tracer);
}

ErrorCatch::ErrorCatch(GstElement* pipeline, std::function<void()> seen)
    : pipeline_(pipeline), seen_(std::move(seen)) {
    std::lock_guard lock(watchMutex());
    catches().push_back(this);
}

ErrorCatch::~ErrorCatch() {
    std::lock_guard lock(watchMutex());
    std::erase(catches(), this);
}

Message ErrorCatch::takeFirstError() {
    std::lock_guard lock(watchMutex());
    return std::move(firstError_);
}

}  // namespace velmira::gst
