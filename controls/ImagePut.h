#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>

namespace velmira {

// Puts pixels of an image straight into a native window, past the toolkit's painting, with
// no wait for the display server's answer: through memory shared with the server where it
// offers that (one request for the rectangle), else in the requests themselves (one for
// each band of rows). Only on X11, on a 24-bit true-colour screen whose pixels are laid out
// as the image's (QImage::Format_RGB32).
class ImagePut {
public:
    // Whether pixels can be put on this display.
    static bool available();
    // Puts area of image (image coordinates) into window with its top left at at; false
    // when nothing could be put.
    static bool put(quintptr window, const QImage& image, const QRect& area, const QPoint& at);
};

}  // namespace velmira
