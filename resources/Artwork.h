#pragma once

#include "base/Surface.h"

namespace velmira {

// The title bitmap, 140 x 52: red and yellow-green artwork on black inside columns 25..116
// and rows 3..47.
const Surface& titleBitmap();

// The decoration of the display area, 100 x 50, yellow on black in 24 shades.
const Surface& imggirlBitmap();

}  // namespace velmira
