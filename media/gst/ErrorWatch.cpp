#include "media/gst/ErrorWatch.h"

#include <mutex>
#include <vector>

namespace velmira::gst {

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

struct ErrorWatchHook {
    static void messagePosted(GObject*, GstClockTime, GstElement* element, GstMessage* message) {
        if (GST_MESSAGE_TYPE(message) != GST_MESSAGE_ERROR) {
            return;
        }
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
