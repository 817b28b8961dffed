#pragma once

#include <QImage>

#include "viewer/FileBytes.h"
#include "viewer/FormatChecks.h"
#include "viewer/LoadFailure.h"

namespace velmira {

// True for the bitmaps decodeBitmapRows reads: uncompressed rows of 24 or 32 bits a pixel
// under the common 40-byte header (or the old 12-byte one), the kinds cameras, scanners and
// paint programs write for large pictures.
bool plainRowsBitmap(const BitmapHeader& header);

// Reads such a bitmap, already checked whole by checkBitmap, into a Format_RGB32 picture:
// the recycled one when it has the size and format and nobody else holds it (a folder of one
// scanner's pictures then never asks the system for fresh memory), else a new one. A raised
// cancel flag stops it at the next read.
LoadedPicture decodeBitmapRows(FileBytes& file, const BitmapHeader& header, QImage recycled,
                               const CancelFlag* cancel = nullptr);

}  // namespace velmira
