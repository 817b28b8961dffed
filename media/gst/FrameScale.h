#pragma once

#include <QSize>

namespace velmira::gst {

// The size a frame shows at within bounds: its display aspect ratio kept (the pixel aspect
// ratio parN / parD included), as large as fits, the other side rounded to the nearest
// pixel as the scaler rounds; any size when bounds is empty. Empty for a frame with a side
// past the frame budget, or none.
QSize shownFrameSize(const QSize& frame, int parN, int parD, const QSize& bounds);

}  // namespace velmira::gst
