#pragma once

#include <QSize>

#include "viewer/FileBytes.h"
#include "viewer/LoadFailure.h"

namespace velmira {

// Checks of what the general decoder passes over in silence: it shows a bitmap or a GIF
// whose file ends early as far as it got. Each returns None when the file is whole.

// A bitmap ("BM"): a header it can stand on, sound bit-field masks, a height other than
// 0, and pixel data as long as the header says. The size the header claims goes to size
// once it is read and sane.
LoadFailure checkBitmap(FileBytes& file, QSize& size);

// A GIF: the blocks up to the end of the first picture's data are all in the file. The
// logical screen's size, which is what a decoder allocates, goes to screen.
LoadFailure checkGif(FileBytes& file, QSize& screen);

}  // namespace velmira
