#pragma once

#include <QString>
#include <cstdint>

#include "viewer/LoadFailure.h"

namespace velmira {

// What a load may spend: the bytes it may hold at once (below 0, the allocation limit), and
// the flag that tells it to stop.
struct LoadOptions {
    std::int64_t budget = -1;
    const CancelFlag* cancel = nullptr;
};

// Reads a picture file by its full name (opened by the name's original bytes) at its own
// size, upright as its EXIF orientation says: a JPEG in Format_RGB888, a grey picture read by
// the general reader in Format_Grayscale8, anything else in Format_RGB32 or, with
// transparency, Format_ARGB32_Premultiplied. Everything the decode holds at once (the picture,
// a converted or turned copy, the decoder's own buffers) is counted against the budget before
// it is allocated: a picture past it comes back TooLarge with its size and what it needs. A
// file far larger than its picture can use is FileTooLarge, or read only as far as that use.
// The recycled picture, one no longer shown, may lend its memory to the new one. It blocks:
// the window runs it on a worker thread.
LoadedPicture loadPicture(const QString& fullName, QImage recycled = {}, LoadOptions options = {});

// The allocation limit in bytes (QImageReader's is in MiB; 0 there means none).
std::int64_t allocationLimitBytes();

}  // namespace velmira
