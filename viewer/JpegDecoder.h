#pragma once

#include <cstdint>

#include "viewer/LoadFailure.h"

namespace velmira {

// Decodes the JPEG read from an open file descriptor with libjpeg-turbo, straight into a
// Format_RGB888 image (three bytes a pixel, as the file holds them), with the EXIF orientation
// applied. A picture whose pixels would take more than maximumBytes at 4 bytes a pixel is
// refused as TooLarge before anything is allocated for it. A file that ends before its end
// marker is Truncated, corrupt entropy data Damaged. Four-ink pictures (CMYK, and YCCK, which
// the library turns into CMYK) are turned into red, green and blue row by row. Scans whose
// number or whole work no real picture needs make it TooComplex, counted before any decoding.
// Writing into memory fresh from the system costs about a third of a decode, so a recycled
// picture of the same size and held by nobody else is decoded into; any other is released
// before anything is allocated.
// A picture that turns by a quarter counts the turned copy too. The APP1 segments are read
// one at a time for the orientation and none is kept. The decode gives up, Cancelled, soon
// after the flag is raised.
using JpegResult = LoadedPicture;
JpegResult decodeJpeg(int descriptor, std::int64_t maximumBytes, QImage recycled = {},
                      const CancelFlag* cancel = nullptr);

// True when the bytes open a JPEG stream (its start of image).
bool looksLikeJpeg(const unsigned char* bytes, std::size_t size);

}  // namespace velmira
