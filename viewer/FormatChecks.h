#pragma once

#include <QSize>
#include <cstdint>

#include "viewer/FileBytes.h"
#include "viewer/LoadFailure.h"

namespace velmira {

// Checks of what the general decoder passes over in silence: it shows a bitmap or a GIF
// whose file ends early as far as it got. Each returns None when the file is whole.

// What the header of a bitmap says, as far as it could be read.
struct BitmapHeader {
    QSize size;              // once read and sane
    bool runLength = false;  // RLE4 or RLE8
    // What a decoder of plain rows needs, once the header is read.
    std::uint32_t infoSize = 0;
    int bitsPerPixel = 0;
    std::uint32_t compression = 0;
    std::int64_t dataOffset = 0;
    bool topDown = false;
};

// A bitmap ("BM"): a header it can stand on, sound bit-field masks, a height other than
// 0, and pixel data as long as the header says.
LoadFailure checkBitmap(FileBytes& file, BitmapHeader& header);

// A GIF: the blocks up to the end of the first picture's data are all in the file. The
// logical screen's size, which is what a decoder allocates, goes to screen.
LoadFailure checkGif(FileBytes& file, QSize& screen);

// The size a PNG's header (IHDR) or an MNG's (MHDR, the frame's size) gives, read as the
// unsigned 31-bit values the formats allow; an invalid size when the file is neither or its
// header is cut short. Qt's readers report a side past their own limits as damage.
QSize pngFamilySize(FileBytes& file);

// The canvas size a WebP's first chunk gives (VP8X, VP8L or VP8), or an invalid size when the
// file is no WebP or its first chunk is cut short.
QSize webpSize(FileBytes& file);

}  // namespace velmira
