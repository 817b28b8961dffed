#include "controls/Image.h"

#include <QPainter>

#include "controls/Windowless.h"

namespace velmira {

Image::Image(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void Image::setPicture(const QImage& picture) {
    picture_ = picture;
    noteCover();
    update();
}

// A picture without transparency that fills the control hides all behind it: what lies
// under it need not be drawn.
void Image::noteCover() {
    const bool covers = !picture_.isNull() && !picture_.hasAlphaChannel() && picture_.width() >= width() &&
                        picture_.height() >= height();
    setAttribute(Qt::WA_OpaquePaintEvent, covers);
}

void Image::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, picture_);
}

void Image::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    clipToContainer(*this);
}

void Image::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    noteCover();
    clipToContainer(*this);
}

}  // namespace velmira
