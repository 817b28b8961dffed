#pragma once

#include <QRect>
#include <QString>
#include <memory>

class QWidget;
class QWindow;

namespace velmira {

// A native window over a widget that something other than the toolkit draws into, where the
// platform has such windows (X11): a player drawing video by itself. It takes no input
// (clicks go to the widget under it) and covers the whole of the place it is given.
class ChildWindow {
public:
    ChildWindow(QWidget* host, QString title);
    ~ChildWindow();
    ChildWindow(const ChildWindow&) = delete;
    ChildWindow& operator=(const ChildWindow&) = delete;

    // The native id to draw into; 0 where the platform has no such window, or the host's
    // top-level window has none yet.
    quintptr id();
    // Covers target (host coordinates) and shows.
    void place(const QRect& target);
    void hide();
    bool isShown() const;
    bool created() const { return window_ != nullptr; }

private:
    QWidget* host_;
    QString title_;
    std::unique_ptr<QWindow> window_;
    QRect placed_;
};

}  // namespace velmira
