#pragma once

#include <QImage>
#include <QRect>
#include <QRegion>
#include <memory>

#include "base/Surface.h"

namespace velmira {

// A box's persistent image: a surface that what is drawn on it stays in, and a view of the
// same memory that the box paints from. A refresh shows what was written since the last
// one, and of that only the pixels that differ from what was last painted: the roll's
// frames clear and redraw the whole stage, and change a row or two of it.
class BoxImage {
public:
    // A surface of this size, filled with fill; nothing of it is painted yet.
    void resize(QSize size, QRgb fill);
    Surface* surface() { return surface_.get(); }
    const QImage& view() const { return view_; }

    // The smallest rectangle (image coordinates) holding every pixel written since the last
    // call that differs from what was last painted; empty when none does.
    QRect takeUnpainted();
    // The box painted this part of the image (image coordinates).
    void notePainted(const QRegion& region);

private:
    std::unique_ptr<Surface> surface_;
    QImage view_;     // wraps surface_'s memory
    QImage painted_;  // what was last painted of it: no opaque pixel where nothing was
};

}  // namespace velmira
