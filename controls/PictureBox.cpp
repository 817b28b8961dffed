#include "controls/PictureBox.h"

#include <QHash>
#include <QPaintEvent>
#include <QPainter>

namespace velmira {

namespace {

QHash<std::int32_t, PictureBox*>& registry() {
    static QHash<std::int32_t, PictureBox*> boxes;
    return boxes;
}

std::int32_t nextHandle() {
    static std::int32_t handle = 0x10000;
    return handle += 4;
}

}  // namespace

PictureBox::PictureBox(QWidget* parent, PersistentImage persistent) : QWidget(parent), handle_(nextHandle()) {
    registry().insert(handle_, this);
    setFocusPolicy(Qt::StrongFocus);
    // A box inside another box shows only within that box's frame; the parent paints what
    // lies under the rest of it.
    if (!qobject_cast<PictureBox*>(parent)) {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    if (persistent == PersistentImage::On) {
        image_ = std::make_unique<Surface>(0, 0);
    }
}

PictureBox::~PictureBox() {
    registry().remove(handle_);
}

PictureBox* PictureBox::fromHandle(std::int32_t handle) {
    return registry().value(handle, nullptr);
}

void PictureBox::setBackground(const QColor& color) {
    background_ = color;
    update();
}

void PictureBox::resizeImage() {
    if (!image_) {
        return;
    }
    const QSize inner = innerSize().expandedTo(QSize(0, 0));
    const QRgb fill = background_.rgb() | 0xFF000000u;
    image_ = std::make_unique<Surface>(inner.width(), inner.height(), Pixel(fill));
    imageView_ = QImage(reinterpret_cast<uchar*>(image_->data()), image_->width(), image_->height(),
                        qsizetype(image_->stride()) * qsizetype(sizeof(Pixel)), QImage::Format_RGB32);
}

void PictureBox::refresh() {
    if (isVisible()) {
        update();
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

QRect PictureBox::videoTarget() const {
    const QSize inner = innerSize();
    const QSize fitted = videoFrame_.size().scaled(inner, Qt::KeepAspectRatio);
    return QRect(QPoint(kBorder + (inner.width() - fitted.width()) / 2,
                        kBorder + (inner.height() - fitted.height()) / 2),
                 fitted);
}

void PictureBox::showVideoFrame(const QImage& frame) {
    const bool sameSize = !videoFrame_.isNull() && videoFrame_.size() == frame.size();
    videoFrame_ = frame;
    ++videoFramesShown_;
    if (isVisible()) {
        // A frame of the same size covers the same place: only that place is drawn again.
        if (sameSize) {
            update(videoTarget());
        } else {
            update();
        }
    }
}

void PictureBox::clearVideoFrame() {
    if (videoFrame_.isNull()) {
        return;
    }
    videoFrame_ = QImage();
    update();
}

QRect PictureBox::visibleArea() const {
    const auto* box = qobject_cast<const PictureBox*>(parentWidget());
    if (!box) {
        return rect();
    }
    const QRect parentInner(QPoint(kBorder, kBorder), box->innerSize());
    return rect() & parentInner.translated(-pos());
}

void PictureBox::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setClipRect(visibleArea());
    if (!videoFrame_.isNull() && videoTarget().contains(event->rect())) {
        // The next frame of a video: it covers all that is drawn again.
        const QRect target = videoTarget();
        painter.setRenderHint(QPainter::SmoothPixmapTransform, target.size() != videoFrame_.size());
        painter.drawImage(target, videoFrame_);
        return;
    }
    const QRect outer = rect();
    if (hasFocus()) {
        // A box with the focus shows it on its frame; what is drawn inside stays as it is.
        painter.fillRect(outer, palette().color(QPalette::Active, QPalette::Highlight));
    } else {
        // The sunken frame: dark on the top and left, light on the bottom and right.
        painter.fillRect(outer, palette().color(QPalette::Light));
        painter.fillRect(QRect(0, 0, outer.width() - 1, outer.height() - 1), palette().color(QPalette::Dark));
        painter.fillRect(QRect(1, 1, outer.width() - 2, outer.height() - 2),
                         palette().color(QPalette::Midlight));
        painter.fillRect(QRect(1, 1, outer.width() - 3, outer.height() - 3),
                         palette().color(QPalette::Shadow));
    }

    const QRect inner(kBorder, kBorder, innerSize().width(), innerSize().height());
    painter.setClipRect(inner, Qt::IntersectClip);
    painter.fillRect(inner, background_);
    painter.translate(kBorder, kBorder);
    if (!videoFrame_.isNull()) {
        if (!imageView_.isNull()) {
            painter.drawImage(0, 0, imageView_);
        }
        const QRect target = videoTarget().translated(-kBorder, -kBorder);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, target.size() != videoFrame_.size());
        painter.drawImage(target, videoFrame_);
    } else if (!imageView_.isNull()) {
        painter.drawImage(0, 0, imageView_);
    }
    if (!picture_.isNull()) {
        painter.drawImage(0, 0, picture_);
    }
}

}  // namespace velmira
