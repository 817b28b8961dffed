#pragma once

#include <QRect>
#include <QRegion>
#include <memory>

class QWidget;
class QWindow;

namespace velmira {

// A native window inside a widget that a player draws video into by itself, where the
// platform has such windows (X11): frames then go from the decoder to the screen without
// passing the window thread. It takes no input (clicks go to the widget under it) and shows
// only the part it is given, so windowless children of the widget stay on top of it.
class VideoWindow {
public:
    explicit VideoWindow(QWidget* host);
    ~VideoWindow();
    VideoWindow(const VideoWindow&) = delete;
    VideoWindow& operator=(const VideoWindow&) = delete;

    // The native id a player draws into; 0 where the platform has no such window, or the
    // host's top-level window has none yet.
    quintptr id();
    // Covers target (host coordinates) and shows the part of it in shown; nothing shows
    // when shown leaves nothing of it.
    void place(const QRect& target, const QRegion& shown);
    void hide();
    bool isShown() const;

private:
    QWidget* host_;
    std::unique_ptr<QWindow> window_;
    QRect placed_;
    QRegion mask_;
};

}  // namespace velmira
