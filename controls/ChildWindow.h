#pragma once

#include <QRect>
#include <QRegion>
#include <QString>
#include <functional>
#include <memory>

class QWidget;
class QWindow;

namespace velmira {

// A native window inside a widget that something other than the toolkit draws into, where
// the platform has such windows (X11): a player drawing video by itself, or the widget
// putting its own pixels straight to the screen. It takes no input (clicks go to the widget
// under it) and shows only the part it is given, so windowless children of the widget stay
// on top of it. exposed, if given, runs when the window must be drawn again in full (it
// was mapped or uncovered).
class ChildWindow {
public:
    ChildWindow(QWidget* host, QString title, std::function<void()> exposed = {});
    ~ChildWindow();
    ChildWindow(const ChildWindow&) = delete;
    ChildWindow& operator=(const ChildWindow&) = delete;

    // The native id to draw into; 0 where the platform has no such window, or the host's
    // top-level window has none yet.
    quintptr id();
    // Covers target (host coordinates) and shows the part of it in shown; nothing shows
    // when shown leaves nothing of it.
    void place(const QRect& target, const QRegion& shown);
    void hide();
    bool isShown() const;
    // Where it stands, in host coordinates, while shown.
    QRect target() const { return target_; }

private:
    class Window;
    QWidget* host_;
    QString title_;
    std::function<void()> exposed_;
    std::unique_ptr<Window> window_;
    QRect placed_;
    QRect target_;
    QRegion mask_;
};

}  // namespace velmira
