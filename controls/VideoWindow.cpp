#include "controls/VideoWindow.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

namespace velmira {

VideoWindow::VideoWindow(QWidget* host) : host_(host) {}

VideoWindow::~VideoWindow() = default;

quintptr VideoWindow::id() {
    if (window_) {
        return window_->winId();
    }
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        return 0;
    }
    QWindow* topLevel = host_->window()->windowHandle();
    if (!topLevel || !topLevel->handle()) {
        return 0;
    }
    window_ = std::make_unique<QWindow>(topLevel);
    window_->setFlags(Qt::Widget | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus);
    // Without a title of its own it would carry the program's name, as the window does.
    window_->setTitle(QStringLiteral("映像"));
    window_->setGeometry(QRect(host_->mapTo(host_->window(), QPoint(0, 0)), QSize(1, 1)));
    window_->create();
    return window_->winId();
}

void VideoWindow::place(const QRect& target, const QRegion& shown) {
    if (!window_) {
        return;
    }
    const QRegion mask = (shown & target).translated(-target.topLeft());
    if (mask.isEmpty() || target.isEmpty()) {
        hide();
        return;
    }
    const QRect geometry(host_->mapTo(host_->window(), target.topLeft()), target.size());
    if (geometry != placed_) {
        window_->setGeometry(geometry);
        placed_ = geometry;
    }
    if (mask != mask_) {
        // A mask of the whole window would still cut it to rectangles: none is set then.
        window_->setMask(mask == QRegion(QRect(QPoint(0, 0), target.size())) ? QRegion() : mask);
        mask_ = mask;
    }
    if (!window_->isVisible()) {
        window_->show();
    }
}

void VideoWindow::hide() {
    if (window_ && window_->isVisible()) {
        window_->hide();
    }
}

bool VideoWindow::isShown() const {
    return window_ && window_->isVisible();
}

}  // namespace velmira
