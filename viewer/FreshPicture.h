#pragma once

#include <QImage>
#include <QSize>

namespace velmira {

// A new picture for a decoder to fill. A large one asks the system to back it with huge pages
// where it allows them: faulting in a fresh picture a page at a time costs about a third of a
// JPEG's decode, and in pieces of 2 MB a tenth of that. A null picture when there is no memory.
QImage freshPicture(QSize size, QImage::Format format);

}  // namespace velmira
