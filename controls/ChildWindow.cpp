/*
 * Makes a native X11 child of the host's top-level window on demand and keeps it over a chosen
 * part of the host. id() has to succeed once before place() has any effect; until then place() and
 * hide() do nothing. After that, place() moves, cuts and shows the window, passing on only what
 * differs from the last call.
 */
#include "controls/ChildWindow.h"

#include <QExposeEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

namespace velmira {

class ChildWindow::Window final : public QWindow {
public:
    Window(QWindow* parent, std::function<void()>& exposed) : QWindow(parent), exposed_(exposed) {}

protected:
    void exposeEvent(QExposeEvent* event) override {
        QWindow::exposeEvent(event);
        if (exposed_ && isExposed()) {
            exposed_();
        }
    }

private:
    // Refers to the owner's member, which is declared before window_ and so outlives this window.
    std::function<void()>& exposed_;
};

ChildWindow::ChildWindow(QWidget* host, QString title, std::function<void()> exposed)
    : host_(host), title_(std::move(title)), exposed_(std::move(exposed)) {}

// Defined here, where Window is complete, as unique_ptr needs to delete it.
ChildWindow::~ChildWindow() = default;

quintptr ChildWindow::id() {
    if (window_) {
        return window_->winId();
    }
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        return 0;
    }
    QWindow* topLevel = host_->window()->windowHandle();
    // Nothing is kept on this path, so a later call tries again.
    if (!topLevel || !topLevel->handle()) {
        return 0;
    }
    window_ = std::make_unique<Window>(topLevel, exposed_);
    window_->setFlags(Qt::Widget | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus);
    // Without a title of its own it would carry the program's name, as the window does.
    window_->setTitle(title_);
    window_->setGeometry(QRect(host_->mapTo(host_->window(), QPoint(0, 0)), QSize(1, 1)));
    window_->create();
    return window_->winId();
}

void ChildWindow::place(const QRect& target, const QRegion& shown) {
    if (!window_) {
        return;
    }
    // Moved to the window's own origin: a target of 100 × 50 at (10, 20), shown only in its left
    // 40 columns, gives a mask of 40 × 50 at (0, 0).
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
    target_ = target;
    if (mask != mask_) {
        // A mask of the whole window would still cut it to rectangles: none is set then.
        window_->setMask(mask == QRegion(QRect(QPoint(0, 0), target.size())) ? QRegion() : mask);
        mask_ = mask;
    }
    // Comes after the move and the cut, so the window does not appear in its old place or shape.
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
