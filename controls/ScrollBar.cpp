#include "controls/ScrollBar.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionSlider>
#include <algorithm>
#include <cstdlib>

namespace velmira {

namespace {

// A new value moves only the thumb: the place it leaves and the place it takes are drawn
// again, not the arrows and the whole track, and nothing when the thumb stays where it is.
// Media moves the position bar ten times a second.
class ThumbBar : public QScrollBar {
public:
    ThumbBar(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent) {}

protected:
    void sliderChange(SliderChange change) override {
        const QRect now = thumb();
        if (change == SliderValueChange && !shownThumb_.isEmpty() && !now.isEmpty()) {
            // A long film moves the thumb a pixel only every few reports.
            if (now != shownThumb_) {
                update(QRegion(shownThumb_) | now);
            }
        } else {
            QScrollBar::sliderChange(change);
        }
        shownThumb_ = now;
    }
    void resizeEvent(QResizeEvent* event) override {
        QScrollBar::resizeEvent(event);
        shownThumb_ = thumb();
    }

private:
    // The thumb's place, with the few pixels around it that the style's border and shading
    // reach past it.
    QRect thumb() const {
        QStyleOptionSlider option;
        initStyleOption(&option);
        const QRect place =
            style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
        constexpr int kReach = 4;
        return (orientation() == Qt::Horizontal ? place.adjusted(-kReach, 0, kReach, 0)
                                                : place.adjusted(0, -kReach, 0, kReach)) &
               rect();
    }

    QRect shownThumb_;
};

}  // namespace

ScrollBar::ScrollBar(QWidget* parent, Qt::Orientation orientation)
    : QWidget(parent), bar_(new ThumbBar(orientation, this)) {
    // The inner bar takes the focus from Tab and from a click and then moves with the keys,
    // as a click on its arrows or beside its thumb does. It is the one stop of this control
    // in the window's tab order: a focus proxy would make this widget a second stop.
    bar_->setFocusPolicy(Qt::StrongFocus);
    bar_->installEventFilter(this);
    // The bar covers all of its place: when its thumb moves, nothing under it (the window,
    // a control it overlaps) has to be drawn again first.
    bar_->setAutoFillBackground(true);
    syncBar();
    connect(bar_, &QScrollBar::valueChanged, this, &ScrollBar::onBarMoved);
}

Integer ScrollBar::clampToRange(int value) const {
    const int low = std::min<int>(minimum_, maximum_);
    const int high = std::max<int>(minimum_, maximum_);
    return Integer(std::clamp(value, low, high));
}

void ScrollBar::syncBar() {
    // The Qt bar always runs 0..distance from the near end to the far end.
    const QSignalBlocker blocker(bar_);
    bar_->setRange(0, std::abs(int(maximum_) - int(minimum_)));
    bar_->setSingleStep(std::max<int>(smallChange_, 1));
    bar_->setPageStep(std::max<int>(largeChange_, 1));
    bar_->setValue(distanceFromMinimum(value_));
}

void ScrollBar::onBarMoved(int position) {
    const Integer value = clampToRange(int(minimum_) + position * direction());
    if (value == value_) {
        return;
    }
    value_ = value;
    emit changed();
}

void ScrollBar::setValue(Integer value) {
    const Integer bounded = clampToRange(value);
    if (bounded == value_) {
        return;
    }
    value_ = bounded;
    syncBar();
    emit changed();
}

void ScrollBar::setMinimum(Integer minimum) {
    minimum_ = minimum;
    syncBar();
    setValue(value_);
}

void ScrollBar::setMaximum(Integer maximum) {
    maximum_ = maximum;
    syncBar();
    setValue(value_);
}

void ScrollBar::setSmallChange(Integer change) {
    smallChange_ = change;
    syncBar();
}

void ScrollBar::setLargeChange(Integer change) {
    largeChange_ = change;
    syncBar();
}

void ScrollBar::resizeEvent(QResizeEvent*) {
    bar_->setGeometry(rect());
}

std::optional<QAbstractSlider::SliderAction> ScrollBar::actionForKey(int key) const {
    using Action = QAbstractSlider::SliderAction;
    // Toward the far end is right (or down), as on the screen; a right-to-left layout draws
    // a horizontal bar's far end on the left.
    const bool mirrored = bar_->orientation() == Qt::Horizontal && bar_->isRightToLeft();
    switch (key) {
        case Qt::Key_Left:
            return mirrored ? Action::SliderSingleStepAdd : Action::SliderSingleStepSub;
        case Qt::Key_Right:
            return mirrored ? Action::SliderSingleStepSub : Action::SliderSingleStepAdd;
        case Qt::Key_Up:
            return Action::SliderSingleStepSub;
        case Qt::Key_Down:
            return Action::SliderSingleStepAdd;
        case Qt::Key_PageUp:
            return Action::SliderPageStepSub;
        case Qt::Key_PageDown:
            return Action::SliderPageStepAdd;
        case Qt::Key_Home:
            return Action::SliderToMinimum;
        case Qt::Key_End:
            return Action::SliderToMaximum;
        default:
            return std::nullopt;
    }
}

bool ScrollBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == bar_ && event->type() == QEvent::KeyPress) {
        const auto* press = static_cast<QKeyEvent*>(event);
        const bool plain = (press->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if (const auto action = plain ? actionForKey(press->key()) : std::nullopt) {
            // The same action a click on an arrow or beside the thumb takes, so the change
            // that follows is the one a click raises.
            bar_->triggerAction(*action);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool ScrollBar::event(QEvent* event) {
    if (event->type() == QEvent::Polish) {
        // The inner bar is what takes the focus, so it is what a screen reader names.
        bar_->setAccessibleName(accessibleName());
        bar_->setAccessibleDescription(accessibleDescription());
    }
    return QWidget::event(event);
}

}  // namespace velmira
