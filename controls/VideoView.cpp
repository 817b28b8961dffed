/*
 * Shows video in one of two ways: it paints the frames passed to showFrame, or lays a native child
 * window over itself for showWindowFrames. Either way place() computes the geometry from the
 * current frame size and the area, and placeWindow() then makes the native window follow. clear()
 * forgets both sizes and hides everything.
 */
#include "controls/VideoView.h"

#include <QPaintEvent>
#include <QPainter>

namespace velmira {

VideoView::VideoView(QWidget* box) : QWidget(box), window_(this, QStringLiteral("映像")) {
    setObjectName(QStringLiteral("video"));
    // Each frame covers all of it: nothing of the box needs drawing under it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

VideoView::~VideoView() = default;

void VideoView::setArea(const QRect& area) {
    area_ = area;
    if (showing()) {
        place();
    }
}

void VideoView::place() {
    const QSize fitted =
        windowFrame_.isEmpty() ? frame_.size().scaled(area_.size(), Qt::KeepAspectRatio) : windowFrame_;
    // A 320x240 image in a 400x400 area is scaled to 400x300 and starts 50 pixels down.
    const QRect target(area_.topLeft() + QPoint((area_.width() - fitted.width()) / 2,
                                                (area_.height() - fitted.height()) / 2),
                       fitted);
    setGeometry(target);
    raise();
    show();
    // A change of size alone brings no show or move event, so the native window is placed here as
    // well.
    placeWindow();
}

void VideoView::placeWindow() {
    if (windowFrame_.isEmpty() || !isVisible()) {
        window_.hide();
        return;
    }
    window_.place(rect());
}

void VideoView::showWindowFrames(const QSize& frameSize) {
    windowFrame_ = frameSize;
    frame_ = QImage();
    place();
}

void VideoView::showFrame(const QImage& frame) {
    // A frame of the same size as the one showing needs only a repaint; otherwise the geometry is
    // worked out again.
    const bool samePlace = !frame_.isNull() && frame_.size() == frame.size() && isVisible();
    frame_ = frame;
    ++framesShown_;
    if (samePlace) {
        update();
    } else {
        place();
    }
}

void VideoView::clear() {
    frame_ = QImage();
    windowFrame_ = QSize();
    window_.hide();
    hide();
}

void VideoView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    if (frame_.isNull()) {
        // The native window covers it; until the player's first frame, black shows.
        painter.fillRect(event->rect(), Qt::black);
        return;
    }
    // Smoothing is needed only when the frame is scaled.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, size() != frame_.size());
    painter.drawImage(rect(), frame_);
}

void VideoView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    placeWindow();
}

void VideoView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    window_.hide();
}

void VideoView::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    placeWindow();
}

}  // namespace velmira
