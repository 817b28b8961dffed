#pragma once

#include <cstdint>
#include <optional>

#include "media/gst/GstHandles.h"

namespace velmira::gst {

// Containers that write their length in their header know it as soon as their demuxer has
// read that header, well before the first frame is decoded. Watches the demuxers that come
// into a pipeline; at the first stream one of them adds, asks it for the length and posts it
// on the pipeline's bus, once.
class HeaderLength {
public:
    explicit HeaderLength(GstElement* pipeline);
    ~HeaderLength();
    HeaderLength(const HeaderLength&) = delete;
    HeaderLength& operator=(const HeaderLength&) = delete;

    // The length a bus message carries in milliseconds, if it is this watch's message.
    static std::optional<std::int64_t> lengthIn(GstMessage* message);

private:
    GstElement* pipeline_;
    gulong handler_ = 0;
};

}  // namespace velmira::gst
