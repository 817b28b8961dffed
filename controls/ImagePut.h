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
    // The window's copy of what its puts have shown, in the memory the display server
    // reads, laid out as like (its size and bytes per line); a null image where the pixels
    // go in the requests. A put from it copies nothing: its pixels are already in place.
    // It keeps its memory while it lives, also once the window's copy has been replaced,
    // as a put of another layout or to several other windows does.
    static QImage sharedCopy(quintptr window, const QImage& like);
    // Whether image is the window's copy now, laid out as like.
    static bool isSharedCopy(quintptr window, const QImage& image, const QImage& like);
};

}  // namespace velmira
