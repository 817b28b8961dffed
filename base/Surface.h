#pragma once

#include <cstdint>
#include <vector>

namespace velmira {

// Pixels are 0xFFRRGGBB: the alpha byte is always set so that the same memory can be
// shown through a QImage of format RGB32 without conversion.
using Pixel = std::uint32_t;

constexpr Pixel kBlack = 0xFF000000u;

constexpr Pixel pixelFromRgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return 0xFF000000u | (Pixel(red) << 16) | (Pixel(green) << 8) | Pixel(blue);
}

// A rectangle of a surface, in pixels.
struct SurfaceArea {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool isEmpty() const { return width <= 0 || height <= 0; }
    friend bool operator==(const SurfaceArea&, const SurfaceArea&) = default;
};

// A 32-bit raster image: memory, width, height and stride (in pixels). Rows are stored
// top to bottom. The memory is owned by the surface and never moves after construction,
// so a view of it (a QImage) may be kept for the surface's life.
//
// The surface keeps the smallest rectangle holding every pixel written since the last
// takeChangedArea(), so that a refresh shows only what changed. fill, fillRect, setPixel
// and the raster copies note what they write; code that writes through row() notes it
// with noteChanged().
class Surface {
public:
    Surface(int width, int height, Pixel fill = kBlack);
    // Rows stride pixels apart (a stride below the width counts as the width); the pixels
    // past the width in each row belong to no picture and are filled like the rest.
    Surface(int width, int height, int stride, Pixel fill);

    int width() const { return width_; }
    int height() const { return height_; }
    int stride() const { return stride_; }

    Pixel* row(int y) { return pixels_.data() + std::size_t(y) * std::size_t(stride_); }
    const Pixel* row(int y) const { return pixels_.data() + std::size_t(y) * std::size_t(stride_); }
    Pixel* data() { return pixels_.data(); }
    const Pixel* data() const { return pixels_.data(); }

    Pixel pixel(int x, int y) const { return row(y)[x]; }
    void setPixel(int x, int y, Pixel value) {
        row(y)[x] = value;
        noteChanged(x, y, 1, 1);
    }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    void fill(Pixel value);
    void fillRect(int x, int y, int width, int height, Pixel value);

    // Adds a rectangle, clipped to the image, to the changed area.
    void noteChanged(int x, int y, int width, int height);
    // The changed area, which starts empty again.
    SurfaceArea takeChangedArea();

private:
    int width_;
    int height_;
    int stride_;
    std::vector<Pixel> pixels_;
    SurfaceArea changed_;
};

bool operator==(const Surface& a, const Surface& b);

}  // namespace velmira
