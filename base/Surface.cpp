#include "base/Surface.h"

#include <algorithm>
#include <cstring>

namespace velmira {

Surface::Surface(int width, int height, Pixel fill) : Surface(width, height, width, fill) {}

Surface::Surface(int width, int height, int stride, Pixel fill)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      stride_(std::max(stride, width_)),
      pixels_(std::size_t(stride_) * std::size_t(height_), fill),
      changed_{0, 0, width_, height_} {}

namespace {

// The rectangles below all lie within the surface, so their ends fit in an int.

// The smallest rectangle holding a (which may be empty, and then holds nothing) and b (which
// is not).
SurfaceArea united(const SurfaceArea& a, const SurfaceArea& b) {
    if (a.isEmpty()) {
        return b;
    }
    const int left = std::min(a.x, b.x);
    const int top = std::min(a.y, b.y);
    const int right = std::max(a.x + a.width, b.x + b.width);
    const int bottom = std::max(a.y + a.height, b.y + b.height);
    return {left, top, right - left, bottom - top};
}

// The part of a rectangle given by any numbers that lies in a width x height surface.
SurfaceArea clippedTo(int width, int height, int x, int y, int areaWidth, int areaHeight) {
    const int left = std::max(x, 0);
    const int top = std::max(y, 0);
    const long long right = std::min<long long>((long long)x + areaWidth, width);
    const long long bottom = std::min<long long>((long long)y + areaHeight, height);
    if (areaWidth <= 0 || areaHeight <= 0 || left >= right || top >= bottom) {
        return {};
    }
    return {left, top, int(right - left), int(bottom - top)};
}

}  // namespace

void Surface::noteChanged(int x, int y, int width, int height) {
    const SurfaceArea written = clippedTo(width_, height_, x, y, width, height);
    if (written.isEmpty()) {
        return;
    }
    changed_ = united(changed_, written);
}

SurfaceArea Surface::takeChangedArea() {
    const SurfaceArea area = changed_;
    changed_ = {};
    return area;
}

void Surface::fill(Pixel value) {
    fillRect(0, 0, width_, height_, value);  // the padding past each row stays as it is
}

void Surface::fillRect(int x, int y, int width, int height, Pixel value) {
    const SurfaceArea area = clippedTo(width_, height_, x, y, width, height);
    if (area.isEmpty()) {
        return;
    }
    // One row is filled pixel by pixel and copied to the others: the library's copy is many
    // times faster than a loop of single stores.
    Pixel* first = row(area.y) + area.x;
    const std::size_t count = std::size_t(area.width);
    std::fill(first, first + count, value);
    for (int row_index = area.y + 1; row_index < area.y + area.height; ++row_index) {
        std::memcpy(row(row_index) + area.x, first, count * sizeof(Pixel));
    }
    noteChanged(area.x, area.y, area.width, area.height);
}

bool operator==(const Surface& a, const Surface& b) {
    if (a.width() != b.width() || a.height() != b.height()) {
        return false;
    }
    for (int y = 0; y < a.height(); ++y) {
        if (!std::equal(a.row(y), a.row(y) + a.width(), b.row(y))) {
            return false;
        }
    }
    return true;
}

}  // namespace velmira
