#include "controls/PictureBox.h"

#include <QChildEvent>
#include <QHash>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cstring>

#include "controls/ImagePut.h"

namespace velmira {

namespace {

QHash<std::int32_t, PictureBox*>& registry() {
    static QHash<std::int32_t, PictureBox*> boxes;
    return boxes;
}

std::int32_t nextHandle() {
    static std::int32_t handle = 0x10000;
    return handle += 4;
}

// Rows are searched for a difference four pixels at a time, in one 16-byte compare, and
// then pixel by pixel where four differ.
constexpr int kPixelsAtOnce = 4;
constexpr std::size_t kBytesAtOnce = kPixelsAtOnce * sizeof(QRgb);

// The first x in [from, to) where the rows differ; to when they are the same there.
int firstDifference(const QRgb* a, const QRgb* b, int from, int to) {
    int x = from;
    while (x + kPixelsAtOnce <= to && std::memcmp(a + x, b + x, kBytesAtOnce) == 0) {
        x += kPixelsAtOnce;
    }
    while (x < to && a[x] == b[x]) {
        ++x;
    }
    return x;
}

// The last x in (downTo, from] where the rows differ; downTo when they are the same there.
int lastDifference(const QRgb* a, const QRgb* b, int from, int downTo) {
    int x = from;
    while (x - kPixelsAtOnce >= downTo &&
           std::memcmp(a + x - (kPixelsAtOnce - 1), b + x - (kPixelsAtOnce - 1), kBytesAtOnce) == 0) {
        x -= kPixelsAtOnce;
    }
    while (x > downTo && a[x] == b[x]) {
        --x;
    }
    return x;
}

}  // namespace

PictureBox::PictureBox(QWidget* parent, PersistentImage persistent) : QWidget(parent), handle_(nextHandle()) {
    registry().insert(handle_, this);
    setFocusPolicy(Qt::StrongFocus);
    // A box inside another box shows only within that box's frame; the parent paints what
    // lies under the rest of it.
    if (!qobject_cast<PictureBox*>(parent)) {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    if (persistent == PersistentImage::On) {
        image_ = std::make_unique<Surface>(0, 0);
    }
}

PictureBox::~PictureBox() {
    registry().remove(handle_);
}

PictureBox* PictureBox::fromHandle(std::int32_t handle) {
    return registry().value(handle, nullptr);
}

void PictureBox::setBackground(const QColor& color) {
    background_ = color;
    update();
}

void PictureBox::resizeImage() {
    if (!image_) {
        return;
    }
    const QSize inner = innerSize().expandedTo(QSize(0, 0));
    const QRgb fill = background_.rgb() | 0xFF000000u;
    image_ = std::make_unique<Surface>(inner.width(), inner.height(), Pixel(fill));
    imageView_ = QImage(reinterpret_cast<uchar*>(image_->data()), image_->width(), image_->height(),
                        qsizetype(image_->stride()) * qsizetype(sizeof(Pixel)), QImage::Format_RGB32);
    if (imageWindowShown()) {
        placeImageWindow();
        putImage(imageView_.rect());
    }
}

void PictureBox::refresh() {
    if (!image_) {
        if (isVisible()) {
            update();
        }
        return;
    }
    // While hidden nothing is drawn; showing the box again paints all of it.
    const SurfaceArea changed = image_->takeChangedArea();
    if (!isVisible() || changed.isEmpty()) {
        return;
    }
    QRect area = QRect(changed.x, changed.y, changed.width, changed.height) & imageView_.rect();
    if (area.isEmpty()) {
        return;
    }
    // Of what was written, only the pixels that differ from those on the screen go to it.
    // What the image window shows is put at once below, so the screen's copy takes it while
    // the rows are compared, and need not be read a second time.
    const bool putNow = !showingVideo() && imageWindowShown();
    const bool sharedKept = putNow && refreshSkips_ == RefreshSkips::UnchangedPixels && keepSharedCopy();
    const bool copyKept =
        refreshSkips_ == RefreshSkips::UnchangedPixels && painted_.size() == imageView_.size();
    if (refreshSkips_ == RefreshSkips::UnchangedPixels) {
        area = unpaintedWithin(area, putNow ? innerRect().translated(-kBorder, -kBorder) : QRect());
        if (area.isEmpty()) {
            return;
        }
    }
    const QRect shown = area.translated(kBorder, kBorder) & innerRect();
    if (showingVideo()) {
        // Under the video nothing of the image shows; the whole box is drawn again when the
        // video goes.
        const QRegion uncovered = QRegion(shown) - videoTarget();
        if (!uncovered.isEmpty()) {
            update(uncovered);
        }
        return;
    }
    if (sharedKept) {
        // The rows that differ went into the window's copy as they were compared.
        ImagePut::put(imageWindow_->id(), painted_, area, area.topLeft());
    } else if (putNow) {
        putImage(area);
        if (!copyKept) {
            notePainted(shown);
        }
    }
    if (putNow) {
        // Under the children the image is drawn by the widget, with them over it.
        const QRegion under = childrenArea(shown);
        if (!under.isEmpty()) {
            update(under);
        }
        return;
    }
    update(shown);
}

void PictureBox::setImageWindow(ImageWindow window) {
    imageWindowWanted_ = window == ImageWindow::On;
    if (imageWindowWanted_) {
        placeImageWindow();
    } else {
        hideImageWindow();
    }
}

void PictureBox::placeImageWindow() {
    if (!imageWindowWanted_ || !image_ || imageView_.isNull()) {
        return;
    }
    const bool fits = isVisible() && picture_.isNull() && !showingVideo() && devicePixelRatioF() == 1.0 &&
                      !qobject_cast<PictureBox*>(parentWidget()) && ImagePut::available();
    if (!fits) {
        hideImageWindow();
        return;
    }
    if (!imageWindow_) {
        imageWindow_ = std::make_unique<ChildWindow>(this, QStringLiteral("表示"), [this] {
            putImage(imageView_.rect());
            notePainted(innerRect());
        });
        watchChildren();
    }
    if (imageWindow_->id() == 0) {
        return;
    }
    imageWindow_->place(QRect(QPoint(kBorder, kBorder), imageView_.size()) & innerRect(), uncoveredInner());
}

void PictureBox::hideImageWindow() {
    if (!imageWindowShown()) {
        return;
    }
    imageWindow_->hide();
    // The widget shows the image again, and its own copy of the screen is behind.
    if (isVisible()) {
        update(innerRect());
    }
}

void PictureBox::putImage(const QRect& area) {
    if (imageWindowShown()) {
        ImagePut::put(imageWindow_->id(), imageView_, area, area.topLeft());
    }
}

bool PictureBox::keepSharedCopy() {
    const quintptr window = imageWindow_->id();
    if (ImagePut::isSharedCopy(window, painted_, imageView_)) {
        return true;
    }
    QImage shared = ImagePut::sharedCopy(window, imageView_);
    if (shared.isNull()) {
        return false;
    }
    // It holds what the window shows: what was put into it, or in a copy just made no
    // opaque pixel, so that all of the image is put at this refresh.
    painted_ = std::move(shared);
    return true;
}

void PictureBox::setRefreshSkips(RefreshSkips skips) {
    refreshSkips_ = skips;
    painted_ = QImage();
}

QRect PictureBox::unpaintedWithin(const QRect& area, const QRect& take) {
    if (painted_.size() != imageView_.size()) {
        return area;
    }
    const std::size_t bytes = std::size_t(area.width()) * sizeof(QRgb);
    const QRect taken = area & take;
    int top = -1;
    int bottom = -1;
    int left = area.right() + 1;
    int right = area.left() - 1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* now = reinterpret_cast<const QRgb*>(imageView_.constScanLine(y));
        auto* shown = reinterpret_cast<QRgb*>(painted_.scanLine(y));
        if (std::memcmp(now + area.left(), shown + area.left(), bytes) == 0) {
            continue;
        }
        top = top < 0 ? y : top;
        bottom = y;
        // The row differs somewhere: narrow the columns to where it does, as far as the
        // rows before have not already widened them.
        left = firstDifference(now, shown, area.left(), left);
        right = lastDifference(now, shown, area.right(), right);
        if (y >= taken.top() && y <= taken.bottom()) {
            std::memcpy(shown + taken.left(), now + taken.left(), std::size_t(taken.width()) * sizeof(QRgb));
        }
    }
    return top < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

void PictureBox::notePainted(const QRegion& region) {
    if (refreshSkips_ != RefreshSkips::UnchangedPixels) {
        return;
    }
    if (painted_.size() != imageView_.size()) {
        painted_ = QImage(imageView_.size(), QImage::Format_RGB32);
        painted_.fill(0u);  // no opaque pixel: what was never painted is drawn at its refresh
    }
    for (const QRect& part : region.translated(-kBorder, -kBorder) & imageView_.rect()) {
        const std::size_t bytes = std::size_t(part.width()) * sizeof(QRgb);
        for (int y = part.top(); y <= part.bottom(); ++y) {
            std::memcpy(reinterpret_cast<QRgb*>(painted_.scanLine(y)) + part.left(),
                        reinterpret_cast<const QRgb*>(imageView_.constScanLine(y)) + part.left(), bytes);
        }
    }
}

void PictureBox::setPicture(const QImage& picture, AutoSize autoSize) {
    picture_ = picture;
    if (autoSize == AutoSize::On) {
        const QSize pictureSize = picture.isNull() ? QSize(0, 0) : picture.size();
        resize(pictureSize + QSize(2 * kBorder, 2 * kBorder));
    }
    placeImageWindow();
    update();
}

QRect PictureBox::videoTarget() const {
    const QSize inner = innerSize();
    // A frame drawn into the window already has the size it shows at.
    const QSize fitted = videoWindowFrame_.isEmpty() ? videoFrame_.size().scaled(inner, Qt::KeepAspectRatio)
                                                     : videoWindowFrame_;
    return QRect(QPoint(kBorder + (inner.width() - fitted.width()) / 2,
                        kBorder + (inner.height() - fitted.height()) / 2),
                 fitted);
}

void PictureBox::showVideoFrame(const QImage& frame) {
    const bool sameSize = !videoFrame_.isNull() && videoFrame_.size() == frame.size();
    videoFrame_ = frame;
    ++videoFramesShown_;
    if (!sameSize) {
        placeImageWindow();
    }
    if (isVisible()) {
        // A frame of the same size covers the same place: only that place is drawn again.
        if (sameSize) {
            update(videoTarget());
        } else {
            update();
        }
    }
}

void PictureBox::clearVideoFrame() {
    if (!showingVideo()) {
        return;
    }
    if (!videoWindowFrame_.isEmpty()) {
        videoWindowFrame_ = QSize();
        videoWindow_->hide();
    }
    videoFrame_ = QImage();
    // What lay under the video is drawn again: by the image window as it shows, and by the
    // widget.
    placeImageWindow();
    update();
}

quintptr PictureBox::videoWindowId() {
    if (!videoWindow_) {
        videoWindow_ = std::make_unique<ChildWindow>(this, QStringLiteral("映像"));
        watchChildren();
    }
    return videoWindow_->id();
}

void PictureBox::watchChildren() {
    for (QObject* child : children()) {
        if (child->isWidgetType()) {
            child->installEventFilter(this);
        }
    }
}

void PictureBox::showVideoWindow(const QSize& frameSize) {
    if (!videoWindow_ || frameSize.isEmpty()) {
        return;
    }
    // The player draws in the screen's pixels; the box is laid out in the window's.
    const qreal ratio = devicePixelRatioF();
    videoWindowFrame_ = ratio == 1.0 ? frameSize
                                     : QSize(std::max(1, qRound(frameSize.width() / ratio)),
                                             std::max(1, qRound(frameSize.height() / ratio)));
    placeWindows();
}

QSize PictureBox::videoWindowBounds() const {
    const qreal ratio = devicePixelRatioF();
    const QSize inner = innerSize();
    return QSize(int(inner.width() * ratio), int(inner.height() * ratio));
}

void PictureBox::placeWindows() {
    // The image window gives way first, so the two never show at once.
    placeImageWindow();
    placeVideoWindow();
}

// The window shows where the box shows, less the visible children: they are drawn over
// the video as they are over the persistent image.
void PictureBox::placeVideoWindow() {
    if (!videoWindow_ || videoWindowFrame_.isEmpty()) {
        return;
    }
    if (!isVisible()) {
        videoWindow_->hide();
        return;
    }
    videoWindow_->place(videoTarget(), uncoveredInner());
}

QRegion PictureBox::childrenArea(const QRect& within) const {
    QRegion covered;
    for (QObject* object : children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (child && !child->isWindow() && child->isVisibleTo(this)) {
            // Most refreshes touch no child: the region is built only from what they touch.
            const QRect part = within.isNull() ? child->geometry() : child->geometry() & within;
            if (!part.isEmpty()) {
                covered += part;
            }
        }
    }
    return covered;
}

QRegion PictureBox::uncoveredInner() const {
    return (QRegion(visibleArea()) & innerRect()) - childrenArea();
}

void PictureBox::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    placeWindows();
}

void PictureBox::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (videoWindow_) {
        videoWindow_->hide();
    }
    if (imageWindow_) {
        imageWindow_->hide();
    }
}

void PictureBox::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    placeWindows();
}

void PictureBox::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeWindows();
}

void PictureBox::childEvent(QChildEvent* event) {
    QWidget::childEvent(event);
    if ((videoWindow_ || imageWindow_) && event->added() && event->child()->isWidgetType()) {
        event->child()->installEventFilter(this);
    }
}

bool PictureBox::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::Move:
        case QEvent::Resize:
            if (watched->parent() == this) {
                placeWindows();
            }
            break;
        default:
            break;
    }
    return QWidget::eventFilter(watched, event);
}

QRect PictureBox::visibleArea() const {
    const auto* box = qobject_cast<const PictureBox*>(parentWidget());
    if (!box) {
        return rect();
    }
    const QRect parentInner(QPoint(kBorder, kBorder), box->innerSize());
    return rect() & parentInner.translated(-pos());
}

// The sunken frame, 2 pixels wide: dark on the top and left, light on the bottom and right,
// each ring drawn as four thin strips so that nothing inside the frame is painted twice.
void PictureBox::paintFrame(QPainter& painter) {
    const int w = width();
    const int h = height();
    const QColor light = palette().color(QPalette::Light);
    const QColor dark = palette().color(QPalette::Dark);
    const QColor midlight = palette().color(QPalette::Midlight);
    const QColor shadow = palette().color(QPalette::Shadow);
    if (hasFocus()) {
        // A box with the focus shows it on its frame; what is drawn inside stays as it is.
        const QColor highlight = palette().color(QPalette::Active, QPalette::Highlight);
        painter.fillRect(QRect(0, 0, w, kBorder), highlight);
        painter.fillRect(QRect(0, h - kBorder, w, kBorder), highlight);
        painter.fillRect(QRect(0, kBorder, kBorder, h - 2 * kBorder), highlight);
        painter.fillRect(QRect(w - kBorder, kBorder, kBorder, h - 2 * kBorder), highlight);
        return;
    }
    // Outer ring: top and left dark, bottom and right light (the corners top right and
    // bottom left are light).
    painter.fillRect(QRect(0, 0, w - 1, 1), dark);
    painter.fillRect(QRect(0, 1, 1, h - 2), dark);
    painter.fillRect(QRect(w - 1, 0, 1, h), light);
    painter.fillRect(QRect(0, h - 1, w - 1, 1), light);
    // Inner ring: top and left shadow, bottom and right midlight.
    painter.fillRect(QRect(1, 1, w - 3, 1), shadow);
    painter.fillRect(QRect(1, 2, 1, h - 4), shadow);
    painter.fillRect(QRect(w - 2, 1, 1, h - 2), midlight);
    painter.fillRect(QRect(1, h - 2, w - 3, 1), midlight);
}

void PictureBox::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setClipRect(visibleArea());
    if (!videoFrame_.isNull() && videoTarget().contains(event->rect())) {
        // The next frame of a video: it covers all that is drawn again. An opaque label over
        // the video leaves a hole in the region; under a clip with holes every row of the
        // frame would go through the blending path, split over worker threads, where under
        // a rectangular clip it is a plain copy. So each rectangle is drawn under its own.
        const QRect target = videoTarget();
        const QRect shown = visibleArea();
        painter.setRenderHint(QPainter::SmoothPixmapTransform, target.size() != videoFrame_.size());
        for (const QRect& part : event->region()) {
            painter.setClipRect(part & shown);
            painter.drawImage(target, videoFrame_);
        }
        return;
    }
    const QRect inner = innerRect();
    if (!inner.contains(event->rect())) {
        paintFrame(painter);
    }

    painter.setClipRect(inner, Qt::IntersectClip);
    // The background shows only where neither the persistent image nor the picture covers.
    QRegion uncovered = QRegion(inner) & event->region();
    if (!imageView_.isNull()) {
        uncovered -= QRect(inner.topLeft(), imageView_.size());
    }
    if (!picture_.isNull() && !picture_.hasAlphaChannel()) {
        uncovered -= QRect(inner.topLeft(), picture_.size());
    }
    for (const QRect& part : uncovered) {
        painter.fillRect(part, background_);
    }
    painter.translate(kBorder, kBorder);
    if (!videoFrame_.isNull()) {
        if (!imageView_.isNull()) {
            painter.drawImage(0, 0, imageView_);
            notePainted(event->region() & visibleArea() & inner);
        }
        const QRect target = videoTarget().translated(-kBorder, -kBorder);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, target.size() != videoFrame_.size());
        painter.drawImage(target, videoFrame_);
    } else if (!imageView_.isNull()) {
        painter.drawImage(0, 0, imageView_);
        notePainted(event->region() & visibleArea() & inner);
    }
    if (!picture_.isNull()) {
        painter.drawImage(0, 0, picture_);
    }
}

}  // namespace velmira
