#pragma once

#include <QSize>

namespace velmira::gst {

// The size a frame shows at within bounds: its display aspect ratio kept (the pixel aspect
// ratio parN / parD included), as large as fits, the other side rounded to the nearest
// pixel as the scaler rounds; any size when bounds is empty. Empty for a frame with a side
// past the frame budget, or none.
QSize shownFrameSize(const QSize& frame, int parN, int parD, const QSize& bounds);

// The eighths (1 to 8) of its size a frame is best decoded at to be shown at shown: the
// fewest that leave it no smaller than shown on either side, so the scaler only ever
// reduces it. 8 (the whole frame) when nothing is known of the shown size.
int decodeEighths(const QSize& frame, const QSize& shown);

}  // namespace velmira::gst
