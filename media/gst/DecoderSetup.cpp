#include "media/gst/DecoderSetup.h"

#include <sched.h>

#include <algorithm>
#include <cstring>
#include <thread>

#include "base/HandOver.h"

namespace velmira::gst {

namespace {

// Frame threads beyond this add memory (a set of frames each) and latency (a frame each
// before the first comes out), not speed, for what the display area shows.
constexpr int kMostDecoderThreads = 8;

struct Setup {
    Caps knownType;
};

// The cores the process may run on (its affinity), at least 1.
int usableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        return std::max(1, CPU_COUNT(&set));
    }
    return std::max(1, int(std::thread::hardware_concurrency()));
}

// Made on the window thread; read and dropped on GStreamer's pooled streaming threads, which
// take it over first.
void releaseSetup(gpointer setup, GClosure*) {
    takeOver(setup);
    delete static_cast<Setup*>(setup);
}

void elementAdded(GstBin*, GstBin*, GstElement* element, gpointer data) {
    takeOver(data);
    const auto& setup = *static_cast<const Setup*>(data);
    GstElementFactory* factory = gst_element_get_factory(element);
    if (!factory) {
        return;
    }
    // Read by its descriptor's name, the file has no extension to tell the type finder which
    // type to try first, and each type it tries reads a piece of the file.
    if (setup.knownType && std::strcmp(GST_OBJECT_NAME(factory), "decodebin") == 0) {
        g_object_set(element, "sink-caps", setup.knownType.get(), nullptr);
        return;
    }
    const char* klass = gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS);
    GParamSpec* threads = g_object_class_find_property(G_OBJECT_GET_CLASS(element), "max-threads");
    if (klass && std::strstr(klass, "Decoder") && std::strstr(klass, "Video") && threads &&
        G_PARAM_SPEC_VALUE_TYPE(threads) == G_TYPE_INT) {
        g_object_set(element, "max-threads", std::min(usableCores(), kMostDecoderThreads), nullptr);
    }
}

}  // namespace

void setUpDecoders(GstElement* pipeline, const GstCaps* knownType) {
    auto* setup = new Setup{Caps(knownType ? gst_caps_copy(knownType) : nullptr)};
    handOver(setup);
    g_signal_connect_data(pipeline, "deep-element-added", G_CALLBACK(&elementAdded), setup, &releaseSetup,
                          GConnectFlags(0));
}

}  // namespace velmira::gst
