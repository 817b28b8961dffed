#pragma once

#include <QString>
#include <cstdint>

#include "viewer/LoadFailure.h"

namespace velmira {

// Reads a picture file by its full name (opened by the name's original bytes) at its own
// size, upright as its EXIF orientation says: a JPEG in Format_RGB888, anything else in
// Format_RGB32 or, with transparency, Format_ARGB32_Premultiplied. Nothing larger than QImageReader's
// allocation limit is allocated for the picture: such a file comes back TooLarge with its size. The recycled
// picture, one no longer shown, may lend its memory to the new one.
LoadedPicture loadPicture(const QString& fullName, QImage recycled = {});

// The allocation limit in bytes (QImageReader's is in MiB; 0 there means none).
std::int64_t allocationLimitBytes();

}  // namespace velmira
