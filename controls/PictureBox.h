#pragma once

#include <QImage>
#include <QWidget>
#include <cstdint>
#include <memory>

#include "base/Surface.h"
#include "controls/ChildWindow.h"

namespace velmira {

enum class PersistentImage { Off, On };

// A box that draws inside a sunken frame 2 pixels wide and works in pixels from the inner
// top left. With a persistent image it owns a Surface of its inner size; what is drawn
// there is shown at the next refresh. Windowless children (Image, Label) are drawn over it.
// While a video plays in it, the video frame is shown over the persistent image instead.
class PictureBox : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBorder = 2;

    PictureBox(QWidget* parent, PersistentImage persistent);
    ~PictureBox() override;

    // The 32-bit handle by which other layers name this box (the player's display window).
    std::int32_t handle() const { return handle_; }
    static PictureBox* fromHandle(std::int32_t handle);

    QSize innerSize() const { return size() - QSize(2 * kBorder, 2 * kBorder); }
    void setBackground(const QColor& color);
    QColor background() const { return background_; }

    // The persistent image; null when the box has none.
    Surface* image() { return image_.get(); }
    // Makes the persistent image as large as the inner area, cleared to the background.
    void resizeImage();

    // Shows the persistent image on screen (nothing while hidden): only the part of it that
    // was written since the last refresh is drawn again.
    void refresh();
    // Whether a refresh also leaves out written pixels that equal those on the screen (an
    // animation whose later frames repeat the last one): the box then keeps a copy of what
    // it painted.
    enum class RefreshSkips { Nothing, UnchangedPixels };
    void setRefreshSkips(RefreshSkips skips);
    // Where the platform allows (X11, one screen pixel a pixel), the persistent image shows
    // in a native window of its own over the inner area, and a refresh puts only the written
    // pixels into it, past the toolkit's painting. The window leaves out the children, which
    // are drawn over the image as before; it gives way while a picture or a video shows.
    enum class ImageWindow { Off, On };
    void setImageWindow(ImageWindow window);
    bool imageWindowShown() const { return imageWindow_ && imageWindow_->isShown(); }

    // A picture shown at the inner top left (a box without a persistent image); with
    // AutoSize the box takes the picture's size plus its frame.
    enum class AutoSize { Off, On };
    void setPicture(const QImage& picture, AutoSize autoSize);
    const QImage& picture() const { return picture_; }
    // The part of the box that shows: all of it, or for a box inside another box what lies
    // within that box's frame, in this box's coordinates.
    QRect visibleArea() const;

    // Video shown inside the inner area, scaled to fit with its aspect ratio kept.
    void showVideoFrame(const QImage& frame);
    void clearVideoFrame();
    bool showingVideo() const { return !videoFrame_.isNull() || !videoWindowFrame_.isEmpty(); }
    quint64 videoFramesShown() const { return videoFramesShown_; }

    // Video a player draws by itself into a native window over the inner area, where the
    // platform has one; 0 elsewhere (the frames are then handed to showVideoFrame).
    quintptr videoWindowId();
    // The inner area in the screen's pixels, the largest frame the player draws into the
    // window.
    QSize videoWindowBounds() const;
    // The player draws frames of this size in the screen's pixels (as large as fits, aspect
    // kept): the window covers the centre of the inner area at that size, less what the
    // box's children cover.
    void showVideoWindow(const QSize& frameSize);
    // The player drew the first frame of that size.
    void noteVideoWindowDrawn() { ++videoFramesShown_; }
    bool videoWindowShown() const { return videoWindow_ && videoWindow_->isShown(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void childEvent(QChildEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The smallest rectangle within area (image coordinates) holding every pixel that
    // differs from what was last painted; empty when none does. The rows that differ are
    // taken into the copy of what was painted as they are compared, within take (image
    // coordinates): for a caller that puts them on the screen at once.
    QRect unpaintedWithin(const QRect& area, const QRect& take = QRect());
    void notePainted(const QRegion& region);
    // Makes the copy of what was painted the image window's own copy in the display
    // server's memory, where it has one: the pixels a refresh takes into it are then in
    // place for the put. Whether it is that copy now.
    bool keepSharedCopy();
    // Where the video frame is drawn: scaled to fit the inner area, aspect kept, centred.
    QRect videoTarget() const;
    QRect innerRect() const { return QRect(QPoint(kBorder, kBorder), innerSize()); }
    void paintFrame(QPainter& painter);
    // Places the native windows, or hides them, as the box and its children now stand.
    void placeWindows();
    void placeVideoWindow();
    void placeImageWindow();
    void hideImageWindow();
    void putImage(const QRect& area);
    // The inner area that shows, less the visible children; and what those children cover,
    // all of it or within a rectangle.
    QRegion uncoveredInner() const;
    QRegion childrenArea(const QRect& within = QRect()) const;
    // Children's moves count once a native window lies among them.
    void watchChildren();

    std::int32_t handle_;
    QColor background_ = Qt::black;
    std::unique_ptr<Surface> image_;
    QImage imageView_;  // wraps image_'s memory
    // The persistent image as last painted: a refresh of pixels the screen already shows
    // (a roll's frame that equals the last one) repaints nothing. While the image window
    // shows, it is that window's copy in the display server's memory.
    QImage painted_;
    RefreshSkips refreshSkips_ = RefreshSkips::Nothing;
    QImage picture_;
    QImage videoFrame_;
    quint64 videoFramesShown_ = 0;
    std::unique_ptr<ChildWindow> videoWindow_;
    QSize videoWindowFrame_;
    bool imageWindowWanted_ = false;
    std::unique_ptr<ChildWindow> imageWindow_;
};

}  // namespace velmira
