#include "controls/ImagePut.h"

#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace velmira {

namespace {

struct Display {
    xcb_connection_t* connection = nullptr;
    std::size_t requestBytes = 0;
    bool usable = false;
    // A graphics context made on the window last drawn into, so it matches that window's
    // screen and depth whichever screen it is on.
    xcb_window_t window = 0;
    xcb_gcontext_t gc = 0;
};

// The screen's pixels must be 32 bits, least significant byte first, red, green and blue
// in the bytes an RGB32 image keeps them in.
bool pixelsAsImages(const xcb_setup_t* setup, const xcb_screen_t* screen) {
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST || screen->root_depth != 24) {
        return false;
    }
    bool fits = false;
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem; xcb_format_next(&formats)) {
        if (formats.data->depth == 24) {
            fits = formats.data->bits_per_pixel == 32 && formats.data->scanline_pad == 32;
        }
    }
    for (auto depths = xcb_screen_allowed_depths_iterator(screen); fits && depths.rem;
         xcb_depth_next(&depths)) {
        for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem;
             xcb_visualtype_next(&visuals)) {
            if (visuals.data->visual_id == screen->root_visual) {
                return visuals.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR &&
                       visuals.data->red_mask == 0xFF0000 && visuals.data->green_mask == 0xFF00 &&
                       visuals.data->blue_mask == 0xFF;
            }
        }
    }
    return false;
}

Display& display() {
    static Display opened = [] {
        Display found;
        auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
        if (!connection || xcb_connection_has_error(connection)) {
            return found;
        }
        // Every screen of the display must keep its pixels as images do.
        const xcb_setup_t* setup = xcb_get_setup(connection);
        auto screens = xcb_setup_roots_iterator(setup);
        if (!screens.rem) {
            return found;
        }
        for (; screens.rem; xcb_screen_next(&screens)) {
            if (!pixelsAsImages(setup, screens.data)) {
                return found;
            }
        }
        found.connection = connection;
        // In 4-byte units; room is left for the request's own header.
        found.requestBytes = std::size_t(xcb_get_maximum_request_length(connection)) * 4 - 64;
        found.usable = true;
        return found;
    }();
    return opened;
}

}  // namespace

bool ImagePut::available() {
    return QGuiApplication::platformName() == QLatin1String("xcb") && display().usable;
}

bool ImagePut::put(quintptr window, const QImage& image, const QRect& area, const QPoint& at) {
    Display& shown = display();
    const QRect part = area & image.rect();
    if (!shown.usable || window == 0 || image.format() != QImage::Format_RGB32) {
        return false;
    }
    if (part.isEmpty()) {
        return true;
    }
    if (shown.window != xcb_window_t(window)) {
        if (shown.gc) {
            xcb_free_gc(shown.connection, shown.gc);
        }
        shown.window = xcb_window_t(window);
        shown.gc = xcb_generate_id(shown.connection);
        xcb_create_gc(shown.connection, shown.gc, shown.window, 0, nullptr);
    }
    const std::size_t rowBytes = std::size_t(part.width()) * 4;
    const int bandRows = int(std::max<std::size_t>(1, shown.requestBytes / rowBytes));
    // Whole rows of the image lie one after another; a narrower part is gathered first.
    const bool contiguous = part.left() == 0 && std::size_t(image.bytesPerLine()) == rowBytes;
    static std::vector<std::uint8_t> gathered;
    for (int top = part.top(); top <= part.bottom(); top += bandRows) {
        const int rows = std::min(bandRows, part.bottom() + 1 - top);
        const std::uint8_t* bytes = image.constScanLine(top) + std::ptrdiff_t(part.left()) * 4;
        if (!contiguous) {
            gathered.resize(rowBytes * std::size_t(rows));
            for (int row = 0; row < rows; ++row) {
                std::memcpy(gathered.data() + rowBytes * std::size_t(row),
                            image.constScanLine(top + row) + std::ptrdiff_t(part.left()) * 4, rowBytes);
            }
            bytes = gathered.data();
        }
        xcb_put_image(shown.connection, XCB_IMAGE_FORMAT_Z_PIXMAP, xcb_drawable_t(window), shown.gc,
                      std::uint16_t(part.width()), std::uint16_t(rows),
                      std::int16_t(at.x() + part.left() - area.left()),
                      std::int16_t(at.y() + top - area.top()), 0, 24,
                      std::uint32_t(rowBytes * std::size_t(rows)), bytes);
    }
    xcb_flush(shown.connection);
    return true;
}

}  // namespace velmira
