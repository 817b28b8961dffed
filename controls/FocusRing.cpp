#include "controls/FocusRing.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>

namespace velmira {

namespace {

class Ring final : public QWidget {
public:
    explicit Ring(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("focusRing"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QColor color = FocusRing::color();
        const int w = width();
        const int h = height();
        const int band = FocusRing::kWidth;
        painter.fillRect(QRect(0, 0, w, band), color);
        painter.fillRect(QRect(0, h - band, w, band), color);
        painter.fillRect(QRect(0, band, band, h - 2 * band), color);
        painter.fillRect(QRect(w - band, band, band, h - 2 * band), color);
    }
};

}  // namespace

FocusRing::FocusRing(QWidget* window) : QObject(window), window_(window) {
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { follow(now); });
    // A larger window shows more of a control that the window cut off.
    window_->installEventFilter(this);
}

QRect FocusRing::shownPart(const QWidget* widget, const QWidget* window) {
    QRect shown = widget->rect();
    for (const QWidget* at = widget; at != window && at->parentWidget(); at = at->parentWidget()) {
        shown = shown.translated(at->pos()) & at->parentWidget()->rect();
    }
    return shown;
}

void FocusRing::follow(QWidget* focus) {
    if (target_) {
        target_->removeEventFilter(this);
    }
    const bool ours = focus && focus != window_ && focus->window() == window_ && focus->parentWidget();
    target_ = ours ? focus : nullptr;
    if (!target_) {
        if (ring_) {
            ring_->hide();
        }
        return;
    }
    target_->installEventFilter(this);
    // The ring lies over the control, over everything in the window, so that the control's
    // own painting stays as it is and nothing beside it covers the ring.
    if (!ring_) {
        ring_ = new Ring(window_);
    }
    place();
}

void FocusRing::place() {
    if (!target_ || !ring_) {
        return;
    }
    // A control larger than what holds it (a picture inside the viewer's frame, a bar beyond
    // the window's edge) has its ring where it shows.
    const QRect shown = shownPart(target_, window_);
    if (!target_->isVisible() || shown.isEmpty()) {
        ring_->hide();
        return;
    }
    ring_->setGeometry(shown);
    ring_->raise();
    ring_->show();
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event) {
    if (watched == target_ || (watched == window_ && event->type() == QEvent::Resize)) {
        switch (event->type()) {
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Show:
            case QEvent::Hide:
                place();
                break;
            default:
                break;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace velmira
