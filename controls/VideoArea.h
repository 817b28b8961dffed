#pragma once

#include <QImage>
#include <QSize>
#include <QtGlobal>
#include <cstdint>

namespace velmira {

// Where a player shows its video, as the player reaches it: by the 32-bit handle that the
// program hands it as its display window. While a video shows it covers its part of the
// area whole; what lies under it shows again once it goes.
class VideoArea {
public:
    // The area a handle names; null for a handle that names none (any more).
    static VideoArea* fromHandle(std::int32_t handle);
    std::int32_t handle() const { return handle_; }

    // A native window that the player draws into by itself, where the platform has one
    // (X11); 0 elsewhere, and the frames are then handed to showVideoFrame.
    virtual quintptr videoWindowId() = 0;
    // The largest frame the player need make: the area in the pixels the frames are drawn
    // in (the screen's for the native window).
    virtual QSize videoBounds() const = 0;
    // The player draws frames of this size, in the screen's pixels, into the native window.
    virtual void showVideoWindow(const QSize& frameSize) = 0;
    // The player drew a frame into the native window.
    virtual void noteVideoWindowDrawn() = 0;
    virtual void showVideoFrame(const QImage& frame) = 0;
    virtual void clearVideoFrame() = 0;

    VideoArea(const VideoArea&) = delete;
    VideoArea& operator=(const VideoArea&) = delete;

protected:
    VideoArea();
    ~VideoArea();

private:
    std::int32_t handle_;
};

}  // namespace velmira
