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

void Surface::noteChanged(int x, int y, int width, int height) {
    const long long left = std::max(x, 0);
    const long long top = std::max(y, 0);
    const long long right = std::min<long long>((long long)x + width, width_);
    const long long bottom = std::min<long long>((long long)y + height, height_);
    if (width <= 0 || height <= 0 || left >= right || top >= bottom) {
        return;
    }
    if (changed_.isEmpty()) {
        changed_ = {int(left), int(top), int(right - left), int(bottom - top)};
        return;
    }
    const long long unionLeft = std::min<long long>(left, changed_.x);
    const long long unionTop = std::min<long long>(top, changed_.y);
    const long long unionRight = std::max<long long>(right, (long long)changed_.x + changed_.width);
    const long long unionBottom = std::max<long long>(bottom, (long long)changed_.y + changed_.height);
    changed_ = {int(unionLeft), int(unionTop), int(unionRight - unionLeft), int(unionBottom - unionTop)};
}

SurfaceArea Surface::takeChangedArea() {
    const SurfaceArea area = changed_;
    changed_ = {};
    return area;
}

void Surface::fill(Pixel value) {
    if (stride_ != width_) {
        fillRect(0, 0, width_, height_, value);  // the padding past each row stays as it is
        return;
    }
    std::fill(pixels_.begin(), pixels_.end(), value);
    noteChanged(0, 0, width_, height_);
}

void Surface::fillRect(int x, int y, int width, int height, Pixel value) {
    const int left = std::max(x, 0);
    const int top = std::max(y, 0);
    const long long right = std::min<long long>((long long)x + width, width_);
    const long long bottom = std::min<long long>((long long)y + height, height_);
    if (width <= 0 || height <= 0 || left >= right || top >= bottom) {
        return;
    }
    // One row is filled pixel by pixel and copied to the others: the library's copy is many
    // times faster than a loop of single stores, and the stage is cleared on every tick.
    Pixel* first = row(top) + left;
    const std::size_t count = std::size_t(right - left);
    std::fill(first, first + count, value);
    for (int row_index = top + 1; row_index < bottom; ++row_index) {
        std::memcpy(row(row_index) + left, first, count * sizeof(Pixel));
    }
    noteChanged(left, top, int(right - left), int(bottom - top));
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
