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
    update();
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
    clipToContainer(*this);
}

}  // namespace velmira
