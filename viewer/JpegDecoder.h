#pragma once

#include <cstdint>

#include "viewer/LoadFailure.h"

namespace velmira {

// Decodes the JPEG read from an open file descriptor with libjpeg-turbo, straight into a
// Format_RGB32 image, with the EXIF orientation applied. A picture whose decoded pixels would
// take more than maximumBytes (4 bytes a pixel) is refused as TooLarge before anything is
// allocated for it. A file that ends before its end marker is Truncated, corrupt entropy
// data Damaged. Colour spaces other than grey and YCbCr/RGB (CMYK, YCCK) are left to another
// decoder: the result is then NotAPicture with unsupportedColours set.
struct JpegResult : LoadedPicture {
    bool unsupportedColours = false;
};
JpegResult decodeJpeg(int descriptor, std::int64_t maximumBytes);

// True when the bytes open a JPEG stream (SOI followed by a marker).
bool looksLikeJpeg(const unsigned char* bytes, std::size_t size);

}  // namespace velmira
