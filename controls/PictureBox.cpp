#include "controls/PictureBox.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

#include "controls/VideoView.h"

namespace velmira {

PictureBox::PictureBox(QWidget* parent, PersistentImage persistent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    // A box inside another box shows only within that box's frame; the parent paints what
    // lies under the rest of it.
    if (!qobject_cast<PictureBox*>(parent)) {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    if (persistent == PersistentImage::On) {
        image_.emplace();
        image_->resize(QSize(0, 0), background_.rgb());
    }
}

PictureBox::~PictureBox() = default;

void PictureBox::setBackground(const QColor& color) {
    background_ = color;
    update();
}

void PictureBox::resizeImage() {
    if (image_) {
        image_->resize(innerSize(), background_.rgb());
        update();
    }
}

void PictureBox::refresh() {
    if (!image_) {
        if (isVisible()) {
            update();
        }
        return;
    }
    // While hidden nothing is drawn; showing the box again paints all of it.
    if (!isVisible()) {
        return;
    }
    const QRect unpainted = image_->takeUnpainted();
    if (!unpainted.isEmpty()) {
        // A video over the box leaves out what it covers.
        update(unpainted.translated(kBorder, kBorder) & innerRect());
    }
}

void PictureBox::setPicture(const QImage& picture, AutoSize autoSize) {
    picture_ = picture;
    if (autoSize == AutoSize::On) {
        const QSize pictureSize = picture.isNull() ? QSize(0, 0) : picture.size();
        resize(pictureSize + QSize(2 * kBorder, 2 * kBorder));
    }
    update();
}

VideoView& PictureBox::video() {
    if (!video_) {
        video_ = new VideoView(this);
        video_->setArea(innerRect());
    }
    return *video_;
}

quintptr PictureBox::videoWindowId() {
    return video().windowId();
}

QSize PictureBox::videoBounds() const {
    // The player draws into the native window in the screen's pixels; frames handed over are
    // scaled to the box's own.
    const bool window = video_ && video_->hasWindow();
    const qreal ratio = window ? devicePixelRatioF() : 1.0;
    return QSize(int(innerSize().width() * ratio), int(innerSize().height() * ratio));
}

void PictureBox::showVideoWindow(const QSize& frameSize) {
    if (frameSize.isEmpty()) {
        return;
    }
    const qreal ratio = devicePixelRatioF();
    video().showWindowFrames(ratio == 1.0 ? frameSize
                                          : QSize(std::max(1, qRound(frameSize.width() / ratio)),
                                                  std::max(1, qRound(frameSize.height() / ratio))));
}

void PictureBox::noteVideoWindowDrawn() {
    video().noteWindowFrameDrawn();
}

void PictureBox::showVideoFrame(const QImage& frame) {
    video().showFrame(frame);
}

void PictureBox::clearVideoFrame() {
    // What lay under the video, the children included, is drawn again as the view hides.
    if (video_) {
        video_->clear();
    }
}

bool PictureBox::showingVideo() const {
    return video_ && video_->showing();
}

bool PictureBox::videoWindowShown() const {
    return video_ && video_->windowShown();
}

quint64 PictureBox::videoFramesShown() const {
    return video_ ? video_->framesShown() : 0;
}

void PictureBox::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (video_) {
        video_->setArea(innerRect());
    }
}

void PictureBox::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (video_) {
        video_->setArea(innerRect());
    }
}

QRect PictureBox::visibleArea() const {
    const auto* box = qobject_cast<const PictureBox*>(parentWidget());
    if (!box) {
        return rect();
    }
    const QRect parentInner(QPoint(kBorder, kBorder), box->innerSize());
    return rect() & parentInner.translated(-pos());
}

// The sunken frame, 2 pixels wide: dark on the top and left, light on the bottom and right,
// each ring drawn as four thin strips so that nothing inside the frame is painted twice.
void PictureBox::paintFrame(QPainter& painter) {
    const int w = width();
    const int h = height();
    const QColor light = palette().color(QPalette::Light);
    const QColor dark = palette().color(QPalette::Dark);
    const QColor midlight = palette().color(QPalette::Midlight);
    const QColor shadow = palette().color(QPalette::Shadow);
    // Outer ring: top and left dark, bottom and right light (the corners top right and
    // bottom left are light).
    painter.fillRect(QRect(0, 0, w - 1, 1), dark);
    painter.fillRect(QRect(0, 1, 1, h - 2), dark);
    painter.fillRect(QRect(w - 1, 0, 1, h), light);
    painter.fillRect(QRect(0, h - 1, w - 1, 1), light);
    // Inner ring: top and left shadow, bottom and right midlight.
    painter.fillRect(QRect(1, 1, w - 3, 1), shadow);
    painter.fillRect(QRect(1, 2, 1, h - 4), shadow);
    painter.fillRect(QRect(w - 2, 1, 1, h - 2), midlight);
    painter.fillRect(QRect(1, h - 2, w - 3, 1), midlight);
}

void PictureBox::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setClipRect(visibleArea());
    const QRect inner = innerRect();
    if (!inner.contains(event->rect())) {
        paintFrame(painter);
    }
    painter.setClipRect(inner, Qt::IntersectClip);
    const QImage shown = image_ ? image_->view() : QImage();
    // The background shows only where neither the persistent image nor the picture covers.
    QRegion uncovered = QRegion(inner) & event->region();
    if (!shown.isNull()) {
        uncovered -= QRect(inner.topLeft(), shown.size());
    }
    if (!picture_.isNull() && !picture_.hasAlphaChannel()) {
        uncovered -= QRect(inner.topLeft(), picture_.size());
    }
    for (const QRect& part : uncovered) {
        painter.fillRect(part, background_);
    }
    if (!shown.isNull()) {
        painter.drawImage(inner.topLeft(), shown);
        image_->notePainted((event->region() & visibleArea() & inner).translated(-kBorder, -kBorder));
    }
    if (!picture_.isNull()) {
        painter.drawImage(inner.topLeft(), picture_);
    }
}

}  // namespace velmira
