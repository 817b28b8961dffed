/*
 * Checks the header of a bitmap file, then copies its pixels into a new Surface; a failed check
 * returns nullopt before the Surface is made.
 */
#include "animation/BmpDecoder.h"

#include <cstdlib>

namespace velmira {

namespace {

// Works down from the highest byte, so bytes 36 00 (hex) give 0x0036. The caller must ensure
// offset + size fits.
std::uint32_t readLittle(std::span<const std::uint8_t> bytes, std::size_t offset, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
        value = (value << 8) | bytes[offset + std::size_t(i)];
    }
    return value;
}

}  // namespace

std::optional<Surface> decodeBmp24(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') {
        return std::nullopt;
    }
    const std::uint32_t pixelOffset = readLittle(bytes, 10, 4);
    const std::int32_t width = std::int32_t(readLittle(bytes, 18, 4));
    const std::int32_t storedHeight = std::int32_t(readLittle(bytes, 22, 4));
    const std::uint32_t bitsPerPixel = readLittle(bytes, 28, 2);
    const std::uint32_t compression = readLittle(bytes, 30, 4);
    if (bitsPerPixel != 24 || compression != 0 || width <= 0 || width > 4096 || storedHeight == 0 ||
        std::abs(storedHeight) > 4096) {
        return std::nullopt;
    }
    const bool bottomUp = storedHeight > 0;
    const int height = std::abs(storedHeight);
    // Rows are padded to a multiple of 4 bytes: width 5 needs 15, and (15 + 3) & ~3 gives 16.
    const std::size_t rowBytes = (std::size_t(width) * 3 + 3) & ~std::size_t(3);
    // The first test keeps the unsigned subtraction from wrapping.
    if (pixelOffset > bytes.size() || (bytes.size() - pixelOffset) / rowBytes < std::size_t(height)) {
        return std::nullopt;
    }
    Surface surface(width, height);
    for (int y = 0; y < height; ++y) {
        // A positive stored height puts the bottom row first: with height 3, y = 0 reads file row
        // 2.
        const std::size_t fileRow = std::size_t(bottomUp ? height - 1 - y : y);
        const std::uint8_t* from = bytes.data() + pixelOffset + fileRow * rowBytes;
        Pixel* to = surface.row(y);
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* bgr = from + 3 * std::size_t(x);
            to[x] = pixelFromRgb(bgr[2], bgr[1], bgr[0]);
        }
    }
    return surface;
}

}  // namespace velmira
