/*
 * Makes the sink that takes a pipeline's sound, tells whether an automatic sink ended up with a
 * fake one, and keeps a process-wide flag that nothing here clears. makeAudioSink doesn't read
 * that flag, so its caller has to choose Silent.
 */
#include "media/gst/AudioSink.h"

#include <atomic>

#include "media/gst/Runtime.h"

namespace velmira::gst {

namespace {

std::atomic<bool>& gaveUp() {
    static std::atomic<bool> flag{false};
    return flag;
}

}  // namespace

Element makeAudioSink(AudioChoice choice) {
    if (choice == AudioChoice::System) {
        quietenAlsa();
        // The automatic sink looks for a device when the pipeline leaves NULL, on the
        // pipeline's own thread, not here.
        if (Element sink = adopt(gst_element_factory_make("autoaudiosink", nullptr))) {
            return sink;
        }
    }
    // Also reached when autoaudiosink can't be made; the result is null if this fails too.
    Element silent = adopt(gst_element_factory_make("fakesink", nullptr));
    if (silent) {
        // By default fakesink drops buffers as fast as they come, without waiting for the clock.
        g_object_set(silent.get(), "sync", TRUE, nullptr);
    }
    return silent;
}

bool audioSinkIsFake(GstElement* sink) {
    // A bare fakesink is no bin, so it gives false.
    if (!sink || !GST_IS_BIN(sink)) {
        return false;
    }
    bool fake = false;
    Iterator children(gst_bin_iterate_sinks(GST_BIN(sink)));
    GValue item = G_VALUE_INIT;
    while (gst_iterator_next(children.get(), &item) == GST_ITERATOR_OK) {
        auto* child = GST_ELEMENT(g_value_get_object(&item));
        GstElementFactory* factory = gst_element_get_factory(child);
        fake = fake || (factory && g_str_equal(gst_plugin_feature_get_name(factory), "fakesink"));
        g_value_reset(&item);
    }
    g_value_unset(&item);
    return fake;
}

bool soundServerGaveUp() {
    return gaveUp().load();
}

void giveUpSoundServer() {
    gaveUp().store(true);
}

}  // namespace velmira::gst
