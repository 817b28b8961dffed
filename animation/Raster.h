#pragma once

#include "animation/TitleGeometry.h"
#include "base/Surface.h"

namespace velmira {

// The clear covers columns 0..279 and rows 0..149 of the stage, so the band from row 150
// down and column 280 keep what is drawn there.

// The display area's inner size in the window: the whole target the effects draw on, larger
// than the stage on the right and below.
constexpr int kDisplayAreaWidth = 317;
constexpr int kDisplayAreaHeight = 261;

void clearStage(Surface& target);

// Copies width x height pixels from (sourceX, sourceY) of the source to (x, y) of the
// target. Clipped to both images: pixels whose source lies outside the source image, or
// whose target lies outside the target image, are skipped and the rest lands. Negative
// places are allowed; a width or height of zero or less draws nothing.
void blockCopy(Surface& target, int x, int y, int width, int height, const Surface& source, int sourceX,
               int sourceY);

// Scales the source rectangle onto the target rectangle by nearest-neighbour sampling:
// target column x + i takes source column sourceX + floor((2i + 1) * sourceWidth / (2 * width)),
// the source pixel under the centre of the target pixel, and rows likewise. Clipping as
// for blockCopy; any size of zero or less draws nothing.
void stretchCopy(Surface& target, int x, int y, int width, int height, const Surface& source, int sourceX,
                 int sourceY, int sourceWidth, int sourceHeight);

}  // namespace velmira
