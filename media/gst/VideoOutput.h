#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <functional>
#include <memory>

#include "media/gst/GstHandles.h"

namespace velmira::gst {

// The video sink: frames made as small as the display, converted to the display's pixel
// format and handed to the window thread as images over the mapped buffers, without a copy.
// A frame with a side past the frame budget is not negotiated, so no element downstream
// allocates it.
class VideoOutput {
public:
    // deliver runs on receiver's thread, for the latest frame only.
    VideoOutput(const QSize& bounds, QObject* receiver, std::function<void(const QImage&)> deliver);
    ~VideoOutput();
    VideoOutput(const VideoOutput&) = delete;
    VideoOutput& operator=(const VideoOutput&) = delete;

    // The bin for playbin's video-sink; empty when an element is missing.
    GstElement* sink() const { return bin_.get(); }
    // Whether a video stream reached the sink.
    bool hasVideo() const;
    // No frame is delivered any more; one waiting is dropped.
    void detach();

    struct Link;

private:
    Element bin_;
    Element appSink_;
    std::shared_ptr<Link> link_;
};

}  // namespace velmira::gst
