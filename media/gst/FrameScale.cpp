/*
 * Fits a frame into bounds in 64-bit integers: its width is stretched by the pixel aspect ratio,
 * then cross-multiplied sides tell which bound is reached first.
 */
#include "media/gst/FrameScale.h"

#include <algorithm>

#include "media/MediaEngine.h"

namespace velmira::gst {

QSize shownFrameSize(const QSize& frame, int parN, int parD, const QSize& bounds) {
    const int width = frame.width();
    const int height = frame.height();
    if (width < 1 || height < 1 || width > MediaEngine::kFrameSideLimit ||
        height > MediaEngine::kFrameSideLimit) {
        return {};
    }
    parN = parN > 0 ? parN : 1;
    parD = parD > 0 ? parD : 1;
    const qint64 shownWidth = std::max<qint64>(1, qint64(width) * parN / parD);
    if (bounds.width() < 1 || bounds.height() < 1) {
        return QSize(int(std::min<qint64>(shownWidth, MediaEngine::kFrameSideLimit)), height);
    }
    // The side that fills its bound, and the other one rounded to the nearest pixel.
    QSize shown;
    // 1920 x 1080 in 1000 x 1000 gives 1080000 <= 1920000: the width fills, and the height is
    // (2160000 + 1920) / 3840 = 563, from 562.5.
    if (qint64(bounds.width()) * height <= qint64(bounds.height()) * shownWidth) {
        shown =
            QSize(bounds.width(), int((2 * qint64(bounds.width()) * height + shownWidth) / (2 * shownWidth)));
    } else {
        shown = QSize(int((2 * qint64(bounds.height()) * shownWidth + height) / (2 * qint64(height))),
                      bounds.height());
    }
    // The short side of a very long, thin frame can round to 0.
    return shown.expandedTo(QSize(1, 1));
}

}  // namespace velmira::gst
