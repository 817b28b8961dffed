#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace velmira {

// A ring drawn over whichever control of a window holds the keyboard focus, 2 pixels wide
// along the control's edge, in a colour that stands out on the black window and on the
// platform's grey: the style's own focus marks are faint, and an empty list shows none.
// It takes no input and leaves what the control draws inside it as it is.
class FocusRing : public QObject {
public:
    static constexpr int kWidth = 2;
    static QColor color() { return QColor(255, 140, 0); }

    explicit FocusRing(QWidget* window);

    // The part of a widget that shows in its window, within every widget that holds it, in
    // the window's coordinates.
    static QRect shownPart(const QWidget* widget, const QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow(QWidget* focus);
    void place();

    QWidget* window_;
    QPointer<QWidget> target_;
    QPointer<QWidget> ring_;
};

}  // namespace velmira
