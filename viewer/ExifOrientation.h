#pragma once

#include <QImage>
#include <cstddef>

namespace velmira {

// The orientation tag (1..8) of an APP1 "Exif" segment's payload, or 1 when it has none or
// the segment cannot be read.
int exifOrientation(const unsigned char* payload, std::size_t size);

// The picture turned and mirrored upright as the orientation tag says.
QImage applyExifOrientation(QImage picture, int orientation);

}  // namespace velmira
