/*
 * Makes a small native window inside the host's top-level window on request, and keeps it over a
 * given part of the host. id() has to succeed first: until then place and hide do nothing.
 */
#include "controls/ChildWindow.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

namespace velmira {

ChildWindow::ChildWindow(QWidget* host, QString title) : host_(host), title_(std::move(title)) {}

// Defined here because QWindow is only declared in the header, and unique_ptr needs the full type
// to delete it.
ChildWindow::~ChildWindow() = default;

quintptr ChildWindow::id() {
    if (window_) {
        return window_->winId();
    }
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        return 0;
    }
    QWindow* topLevel = host_->window()->windowHandle();
    // Nothing is stored on this way out, so a later call tries again once the top-level window is
    // native.
    if (!topLevel || !topLevel->handle()) {
        return 0;
    }
    window_ = std::make_unique<QWindow>(topLevel);
    window_->setFlags(Qt::Widget | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus);
    // Without a title of its own it would carry the program's name, as the window does.
    window_->setTitle(title_);
    window_->setGeometry(QRect(host_->mapTo(host_->window(), QPoint(0, 0)), QSize(1, 1)));
    window_->create();
    return window_->winId();
}

void ChildWindow::place(const QRect& target) {
    if (!window_) {
        return;
    }
    if (target.isEmpty()) {
        hide();
        return;
    }
    // The window's parent is the top-level window, so host coordinates are mapped to it.
    const QRect geometry(host_->mapTo(host_->window(), target.topLeft()), target.size());
    if (geometry != placed_) {
        window_->setGeometry(geometry);
        placed_ = geometry;
    }
    if (!window_->isVisible()) {
        window_->show();
    }
}

void ChildWindow::hide() {
    if (window_ && window_->isVisible()) {
        window_->hide();
    }
}

bool ChildWindow::isShown() const {
    return window_ && window_->isVisible();
}

}  // namespace velmira
