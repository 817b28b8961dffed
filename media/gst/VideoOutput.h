#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <functional>
#include <memory>

#include "media/gst/GstHandles.h"

namespace velmira {
class WindowQueue;
}

namespace velmira::gst {

// The video sink. Given a native window, it draws the frames into that window itself, on
// the streaming thread, each frame made exactly the size it shows at; the window thread
// hears only the size, and when the first frame of that size is drawn. Without a window
// the frames are made as small as the display, converted to the display's pixel format and
// handed to the window thread as images over the mapped buffers, without a copy. Either
// way a frame with a side past the frame budget is not negotiated, so no element
// downstream allocates it.
class VideoOutput {
public:
    // What the window thread hears; each runs on the receiver's thread.
    struct Delivery {
        // Without a window: the latest frame only.
        std::function<void(const QImage&)> frame;
        // With a window: the size the next frames are drawn at, then when the first of them
        // is drawn.
        std::function<void(const QSize&)> windowFrameSize;
        std::function<void()> windowFrameDrawn;
    };
    // window is a native window id (an X window), or 0 to hand frames over.
    VideoOutput(const QSize& bounds, quintptr window, WindowQueue* receiver, Delivery delivery);
    ~VideoOutput();
    VideoOutput(const VideoOutput&) = delete;
    VideoOutput& operator=(const VideoOutput&) = delete;

    // The bin for playbin's video-sink; empty when an element is missing.
    GstElement* sink() const { return bin_.get(); }
    // Whether a video stream reached the sink.
    bool hasVideo() const;
    // No frame is delivered or drawn any more; one waiting is dropped.
    void detach();

    // The size a frame of these caps shows at within bounds: its display aspect ratio kept,
    // as large as fits (any size when bounds is empty). Empty for caps that are no video
    // frame, or one past the frame budget.
    static QSize shownSize(GstCaps* caps, const QSize& bounds);

    struct Link;

private:
    Element bin_;
    Element sink_;
    std::shared_ptr<Link> link_;
};

}  // namespace velmira::gst
