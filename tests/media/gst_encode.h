#pragma once

// What the media tests share to make their films with GStreamer's own encoders.

#include <gst/gst.h>

#include <string>

#include "media/gst/GstHandles.h"

namespace velmira::test {

// Runs a pipeline of GStreamer's own encoders to its end; "" or why it failed.
inline std::string encode(const std::string& description) {
    GError* error = nullptr;
    gst::Element pipeline = gst::adopt(gst_parse_launch(description.c_str(), &error));
    gst::Error owned(error);
    if (!pipeline || owned) {
        return owned ? owned->message : "gst_parse_launch";
    }
    gst_element_set_state(pipeline.get(), GST_STATE_PLAYING);
    gst::Bus bus(gst_element_get_bus(pipeline.get()));
    gst::Message message(gst_bus_timed_pop_filtered(bus.get(), 120 * GST_SECOND,
                                                    GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR)));
    gst_element_set_state(pipeline.get(), GST_STATE_NULL);
    if (!message) {
        return "timed out";
    }
    return GST_MESSAGE_TYPE(message.get()) == GST_MESSAGE_EOS ? "" : "the encoder failed";
}

}  // namespace velmira::test
