#pragma once

// The surface copies worked out pixel by pixel, for the effect tests and the copies fuzzer:
// each target pixel inside the rectangle asks which source pixel, if any, the rules give it.
// The arithmetic is wide enough for any value a call may carry, and nothing here goes
// through the copies under test.

#include <algorithm>
#include <cstdint>

#include "base/Surface.h"

namespace velmira::test {

// The places [place, place + size) that lie on a side of `side` pixels.
struct Span {
    std::int64_t first;
    std::int64_t end;
};

inline Span onTarget(std::int64_t place, std::int64_t size, int side) {
    return {std::max<std::int64_t>(place, 0), std::min<std::int64_t>(place + size, side)};
}

inline bool onSource(const Surface& source, std::int64_t x, std::int64_t y) {
    return x >= 0 && y >= 0 && x < source.width() && y < source.height();
}

// Skips every pixel whose source or target lies outside its image.
inline void referenceBlock(Surface& target, std::int64_t x, std::int64_t y, std::int64_t width,
                           std::int64_t height, const Surface& source, std::int64_t sourceX,
                           std::int64_t sourceY) {
    const Span rows = onTarget(y, height, target.height());
    const Span columns = onTarget(x, width, target.width());
    for (std::int64_t toY = rows.first; toY < rows.end; ++toY) {
        for (std::int64_t toX = columns.first; toX < columns.end; ++toX) {
            const std::int64_t fromX = sourceX + (toX - x);
            const std::int64_t fromY = sourceY + (toY - y);
            if (onSource(source, fromX, fromY)) {
                target.setPixel(int(toX), int(toY), source.pixel(int(fromX), int(fromY)));
            }
        }
    }
}

// The source pixel under the centre of target pixel i: floor((2i + 1) * sourceSize / (2 * size)),
// in 128 bits.
inline std::int64_t sampled(std::int64_t i, std::int64_t size, std::int64_t sourceSize) {
    __extension__ using Wide = __int128;
    const Wide numerator = (Wide(2) * i + 1) * sourceSize;
    return std::int64_t(numerator / (Wide(2) * size));
}

// An empty source rectangle draws nothing.
inline void referenceStretch(Surface& target, std::int64_t x, std::int64_t y, std::int64_t width,
                             std::int64_t height, const Surface& source, std::int64_t sourceX,
                             std::int64_t sourceY, std::int64_t sourceWidth, std::int64_t sourceHeight) {
    if (sourceWidth <= 0 || sourceHeight <= 0) {
        return;
    }
    const Span rows = onTarget(y, height, target.height());
    const Span columns = onTarget(x, width, target.width());
    for (std::int64_t toY = rows.first; toY < rows.end; ++toY) {
        for (std::int64_t toX = columns.first; toX < columns.end; ++toX) {
            const std::int64_t fromX = sourceX + sampled(toX - x, width, sourceWidth);
            const std::int64_t fromY = sourceY + sampled(toY - y, height, sourceHeight);
            if (onSource(source, fromX, fromY)) {
                target.setPixel(int(toX), int(toY), source.pixel(int(fromX), int(fromY)));
            }
        }
    }
}

inline void referenceFill(Surface& target, std::int64_t x, std::int64_t y, std::int64_t width,
                          std::int64_t height, Pixel value) {
    const Span rows = onTarget(y, height, target.height());
    const Span columns = onTarget(x, width, target.width());
    for (std::int64_t toY = rows.first; toY < rows.end; ++toY) {
        for (std::int64_t toX = columns.first; toX < columns.end; ++toX) {
            target.setPixel(int(toX), int(toY), value);
        }
    }
}

}  // namespace velmira::test
