#pragma once

#include <QImage>
#include <QWidget>
#include <memory>

#include "controls/ChildWindow.h"

namespace velmira {

// The video inside a box: a child of the box over all its other children, scaled to fit the
// area it is given with its aspect kept, and centred there. It shows the frames it is given,
// or on X11 holds the native window a player draws into by itself. Clicks go through it to
// the box.
class VideoView : public QWidget {
public:
    explicit VideoView(QWidget* box);
    ~VideoView() override;

    // The part of the box the video fits into, in the box's coordinates.
    void setArea(const QRect& area);
    const QRect& area() const { return area_; }

    quintptr windowId() { return window_.id(); }
    bool hasWindow() const { return window_.created(); }
    // Frames of this size in the widget's pixels are drawn into the native window.
    void showWindowFrames(const QSize& frameSize);
    void noteWindowFrameDrawn() { ++framesShown_; }
    void showFrame(const QImage& frame);
    void clear();

    bool showing() const { return !frame_.isNull() || !windowFrame_.isEmpty(); }
    bool windowShown() const { return window_.isShown(); }
    quint64 framesShown() const { return framesShown_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    // Takes the place the video covers in the box and shows there, over the box's children.
    void place();
    void placeWindow();

    QRect area_;
    QImage frame_;
    QSize windowFrame_;
    quint64 framesShown_ = 0;
    ChildWindow window_;
};

}  // namespace velmira
