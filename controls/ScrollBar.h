#pragma once

#include <QScrollBar>
#include <QWidget>
#include <optional>

#include "base/Numeric.h"

namespace velmira {

// A scroll bar of 16-bit values whose range runs from its minimum at the near end (left or
// top) to its maximum at the far end, whatever their order: with a minimum of 0 and a
// maximum of -800, moving the thumb to the far end moves the value toward -800. It raises
// changed() only when its value really changes, whether the user or the program changed it,
// and a new range brings a value that lies outside it within it.
class ScrollBar : public QWidget {
    Q_OBJECT
public:
    ScrollBar(QWidget* parent, Qt::Orientation orientation);

    Integer value() const { return value_; }
    Integer minimum() const { return minimum_; }
    Integer maximum() const { return maximum_; }
    Integer smallChange() const { return smallChange_; }
    Integer largeChange() const { return largeChange_; }

    void setValue(Integer value);
    void setMinimum(Integer minimum);
    void setMaximum(Integer maximum);
    void setSmallChange(Integer change);
    void setLargeChange(Integer change);

    QScrollBar* bar() const { return bar_; }

signals:
    void changed();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int direction() const { return maximum_ >= minimum_ ? 1 : -1; }
    int distanceFromMinimum(Integer value) const { return (int(value) - minimum_) * direction(); }
    Integer clampToRange(int value) const;
    void syncBar();
    void onBarMoved(int position);
    // What a key does on the focused bar: arrows step by the small change, Page Up and Page
    // Down by the large change, Home and End go to the near and the far end.
    std::optional<QAbstractSlider::SliderAction> actionForKey(int key) const;

    QScrollBar* bar_;
    Integer value_ = 0;
    Integer minimum_ = 0;
    Integer maximum_ = 32767;
    Integer smallChange_ = 1;
    Integer largeChange_ = 1;
};

}  // namespace velmira
