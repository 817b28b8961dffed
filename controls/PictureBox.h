#pragma once

#include <QImage>
#include <QWidget>
#include <optional>

#include "controls/BoxImage.h"
#include "controls/VideoArea.h"

namespace velmira {

class VideoView;

enum class PersistentImage { Off, On };

// A box that draws inside a sunken frame 2 pixels wide and works in pixels from the inner
// top left, over its background. With a persistent image it owns a surface of its inner
// size; what is drawn there is shown at the next refresh. A picture shows at the inner top
// left, and the box may take its size. Windowless children (Image, Label) are drawn over
// the box; a video covers its part of the box, children included, while it shows.
class PictureBox : public QWidget, public VideoArea {
    Q_OBJECT
public:
    static constexpr int kBorder = 2;

    PictureBox(QWidget* parent, PersistentImage persistent);
    ~PictureBox() override;

    QSize innerSize() const { return size() - QSize(2 * kBorder, 2 * kBorder); }
    void setBackground(const QColor& color);
    QColor background() const { return background_; }

    // The persistent image; null when the box has none.
    Surface* image() { return image_ ? image_->surface() : nullptr; }
    // Makes the persistent image as large as the inner area, cleared to the background.
    void resizeImage();
    // Shows the persistent image on screen (nothing while hidden): only the part of it that
    // was written since the last refresh is drawn again.
    void refresh();

    // A picture shown at the inner top left (a box without a persistent image); with
    // AutoSize the box takes the picture's size plus its frame.
    enum class AutoSize { Off, On };
    void setPicture(const QImage& picture, AutoSize autoSize);
    const QImage& picture() const { return picture_; }
    // The part of the box that shows: all of it, or for a box inside another box what lies
    // within that box's frame, in this box's coordinates.
    QRect visibleArea() const;

    // The video area, inside the frame.
    quintptr videoWindowId() override;
    QSize videoBounds() const override;
    void showVideoWindow(const QSize& frameSize) override;
    void noteVideoWindowDrawn() override;
    void showVideoFrame(const QImage& frame) override;
    void clearVideoFrame() override;
    bool showingVideo() const;
    bool videoWindowShown() const;
    quint64 videoFramesShown() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRect innerRect() const { return QRect(QPoint(kBorder, kBorder), innerSize()); }
    void paintFrame(QPainter& painter);
    VideoView& video();

    QColor background_ = Qt::black;
    std::optional<BoxImage> image_;
    QImage picture_;
    VideoView* video_ = nullptr;  // a child, made for the first video
};

}  // namespace velmira
