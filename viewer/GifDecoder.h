#pragma once

#include <QImage>
#include <optional>

#include "viewer/LoadFailure.h"

namespace velmira {

// Decodes the first picture of a GIF with giflib straight into a picture of 4 bytes a pixel:
// Format_RGB32, or Format_ARGB32_Premultiplied when the picture has a transparent colour. The
// recycled picture lends its memory when it has the size and format and nobody else holds
// it. Only the usual case is taken: a first picture that fills the whole logical screen with
// a colour table of its own or the file's. For any other the result is empty and the general
// decoder, which composes the screen, is left to show it. A file that ends inside the first
// picture's data is Truncated. The screen's size must already have been checked against the
// memory budget. A raised cancel flag stops it within a few rows.
std::optional<LoadedPicture> decodeGif(int descriptor, QImage recycled, const CancelFlag* cancel = nullptr);

}  // namespace velmira
