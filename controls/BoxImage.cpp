/*
 * Keeps the box's drawing surface next to a copy of what was last painted, and compares the two to
 * find the smallest part to repaint. resize comes first, since it makes the surface and both
 * images. After that takeUnpainted gives the rectangle to paint, and notePainted copies what was
 * painted, so that the next comparison leaves it out.
 */
#include "controls/BoxImage.h"

#include <cstring>

namespace velmira {

void BoxImage::resize(QSize size, QRgb fill) {
    const QSize shown = size.expandedTo(QSize(0, 0));
    // Every pixel starts opaque, so it differs from the all-zero pixels of painted_ and the whole
    // area counts as unpainted.
    surface_ = std::make_unique<Surface>(shown.width(), shown.height(), Pixel(fill | 0xFF000000u));
    view_ = QImage(reinterpret_cast<uchar*>(surface_->data()), surface_->width(), surface_->height(),
                   qsizetype(surface_->stride()) * qsizetype(sizeof(Pixel)), QImage::Format_RGB32);
    painted_ = QImage(view_.size(), QImage::Format_ARGB32);
    painted_.fill(0u);
}

QRect BoxImage::takeUnpainted() {
    if (!surface_) {
        return QRect();
    }
    const SurfaceArea written = surface_->takeChangedArea();
    const QRect area = QRect(written.x, written.y, written.width, written.height) & view_.rect();
    int top = -1;
    int bottom = -1;
    // Both edges start past the far side, so the first differing row is scanned from both ends.
    // With columns 2 to 9 they start at 10 and 1; a row differing at 4 and 7 makes them 4 and 7,
    // and a later row differing at 5 alone changes neither.
    int left = area.right() + 1;
    int right = area.left() - 1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* now = reinterpret_cast<const QRgb*>(view_.constScanLine(y));
        const auto* shown = reinterpret_cast<const QRgb*>(painted_.constScanLine(y));
        if (std::memcmp(now + area.left(), shown + area.left(), std::size_t(area.width()) * sizeof(QRgb)) ==
            0) {
            continue;
        }
        top = top < 0 ? y : top;
        bottom = y;
        // The row differs somewhere: the columns widen to where it does, as far as the rows
        // before have not already widened them.
        int x = area.left();
        while (x < left && now[x] == shown[x]) {
            ++x;
        }
        left = x;
        x = area.right();
        while (x > right && now[x] == shown[x]) {
            --x;
        }
        right = x;
    }
    return top < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

void BoxImage::notePainted(const QRegion& region) {
    for (const QRect& part : region& view_.rect()) {
        const std::size_t bytes = std::size_t(part.width()) * sizeof(QRgb);
        for (int y = part.top(); y <= part.bottom(); ++y) {
            std::memcpy(reinterpret_cast<QRgb*>(painted_.scanLine(y)) + part.left(),
                        reinterpret_cast<const QRgb*>(view_.constScanLine(y)) + part.left(), bytes);
        }
    }
}

}  // namespace velmira
