#include "controls/ImagePut.h"

#include <QtGui/qguiapplication_platform.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace velmira {

namespace {

// The memory of a segment, let go when the last of its holders does: the display's list of
// mirrors, and images made over it.
struct Attached {
    explicit Attached(void* at) : memory(static_cast<std::uint8_t*>(at)) {}
    ~Attached() { shmdt(memory); }
    Attached(const Attached&) = delete;
    Attached& operator=(const Attached&) = delete;
    std::uint8_t* memory;
};

// A copy of the pixels put into one window, in memory the display server reads itself: the
// pixels of a put are copied into it at their places in the image, and the request names
// the rectangle. The server may read it after a later put has copied newer pixels in; those
// are the pixels that later put shows anyway, at the same places, so the screen still ends
// on the last image. The holder of a window's own copy (sharedCopy) writes into it too: the
// rows its next put shows, and what it draws itself where the window does not show.
struct Mirror {
    xcb_window_t window = 0;
    xcb_shm_seg_t segment = 0;
    std::shared_ptr<Attached> attached;
    std::size_t bytes = 0;

    std::uint8_t* memory() const { return attached->memory; }
};

struct Display {
    xcb_connection_t* connection = nullptr;
    std::size_t requestBytes = 0;
    bool usable = false;
    // Whether the server takes pixels from shared memory; false again once it refuses.
    bool shared = false;
    std::vector<Mirror> mirrors;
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
        const xcb_query_extension_reply_t* shm = xcb_get_extension_data(connection, &xcb_shm_id);
        found.shared = shm && shm->present;
        return found;
    }();
    return opened;
}

std::vector<Mirror>::iterator findMirror(Display& shown, xcb_window_t window) {
    return std::find_if(shown.mirrors.begin(), shown.mirrors.end(),
                        [window](const Mirror& mirror) { return mirror.window == window; });
}

// The window's mirror, made to hold bytes; null when shared memory cannot be had, and the
// display then takes its pixels in the requests from then on.
Mirror* mirrorFor(Display& shown, xcb_window_t window, std::size_t bytes) {
    auto found = findMirror(shown, window);
    if (found != shown.mirrors.end() && found->bytes >= bytes) {
        return &*found;
    }
    // A window that has gone leaves its mirror behind: a few are kept, the oldest go.
    if (found == shown.mirrors.end() && shown.mirrors.size() >= 4) {
        found = shown.mirrors.begin();
    }
    if (found != shown.mirrors.end()) {
        xcb_shm_detach(shown.connection, found->segment);
        shown.mirrors.erase(found);
    }
    // Readable and writable by this user alone; the server attaches it to read only.
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0) {
        shown.shared = false;
        return nullptr;
    }
    // shmat answers (void*)-1 when it fails.
    void* memory = shmat(id, nullptr, 0);
    if (reinterpret_cast<std::intptr_t>(memory) == -1) {
        shmctl(id, IPC_RMID, nullptr);
        shown.shared = false;
        return nullptr;
    }
    Mirror made;
    made.window = window;
    made.segment = xcb_generate_id(shown.connection);
    made.attached = std::make_shared<Attached>(memory);
    made.bytes = bytes;
    // Once the server holds it, the segment goes when the last of the two lets it go, also
    // when the program ends without a word.
    xcb_generic_error_t* refused =
        xcb_request_check(shown.connection, xcb_shm_attach_checked(shown.connection, made.segment, id, 1));
    shmctl(id, IPC_RMID, nullptr);
    if (refused) {
        std::free(refused);
        shown.shared = false;
        return nullptr;
    }
    shown.mirrors.push_back(made);
    return &shown.mirrors.back();
}

// Puts part of image through the window's mirror; false when there is none to be had.
bool putShared(Display& shown, xcb_window_t window, const QImage& image, const QRect& part,
               const QPoint& to) {
    const std::size_t bytesPerLine = std::size_t(image.bytesPerLine());
    Mirror* mirror = mirrorFor(shown, window, bytesPerLine * std::size_t(image.height()));
    if (!mirror) {
        return false;
    }
    const std::size_t rowBytes = std::size_t(part.width()) * 4;
    // The window's own copy holds its pixels already.
    if (image.constBits() != mirror->memory()) {
        for (int y = part.top(); y <= part.bottom(); ++y) {
            const std::size_t offset = bytesPerLine * std::size_t(y) + std::size_t(part.left()) * 4;
            std::memcpy(mirror->memory() + offset, image.constScanLine(y) + std::ptrdiff_t(part.left()) * 4,
                        rowBytes);
        }
    }
    xcb_shm_put_image(shown.connection, window, shown.gc, std::uint16_t(bytesPerLine / 4),
                      std::uint16_t(image.height()), std::uint16_t(part.left()), std::uint16_t(part.top()),
                      std::uint16_t(part.width()), std::uint16_t(part.height()), std::int16_t(to.x()),
                      std::int16_t(to.y()), 24, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, mirror->segment, 0);
    return true;
}

}  // namespace

QImage ImagePut::sharedCopy(quintptr window, const QImage& like) {
    Display& shown = display();
    if (!shown.usable || !shown.shared || window == 0 || like.format() != QImage::Format_RGB32 ||
        like.isNull()) {
        return QImage();
    }
    Mirror* mirror =
        mirrorFor(shown, xcb_window_t(window), std::size_t(like.bytesPerLine()) * std::size_t(like.height()));
    if (!mirror) {
        return QImage();
    }
    // The image holds the memory until it goes.
    auto* held = new std::shared_ptr<Attached>(mirror->attached);
    return QImage(
        mirror->memory(), like.width(), like.height(), like.bytesPerLine(), QImage::Format_RGB32,
        [](void* holder) { delete static_cast<std::shared_ptr<Attached>*>(holder); }, held);
}

bool ImagePut::isSharedCopy(quintptr window, const QImage& image, const QImage& like) {
    Display& shown = display();
    const auto found = findMirror(shown, xcb_window_t(window));
    return found != shown.mirrors.end() && !image.isNull() && image.constBits() == found->memory() &&
           image.size() == like.size() && image.bytesPerLine() == like.bytesPerLine() &&
           image.format() == like.format();
}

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
    const QPoint to = at + part.topLeft() - area.topLeft();
    if (shown.shared && putShared(shown, xcb_window_t(window), image, part, to)) {
        xcb_flush(shown.connection);
        return true;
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
                      std::uint16_t(part.width()), std::uint16_t(rows), std::int16_t(to.x()),
                      std::int16_t(to.y() + top - part.top()), 0, 24,
                      std::uint32_t(rowBytes * std::size_t(rows)), bytes);
    }
    xcb_flush(shown.connection);
    return true;
}

}  // namespace velmira
