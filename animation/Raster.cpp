#include "animation/Raster.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace velmira {

void clearStage(Surface& target) {
    target.fillRect(0, 0, kStageWidth, kStageHeight, kBlack);
}

namespace {

// A run of pixels; both ends are read before either is written, so overlapping runs are
// safe as with memmove. Runs of 4 to 8 pixels (the scatter tiles) take two fixed-size
// moves instead of a library call per row.
inline void copyRun(Pixel* to, const Pixel* from, std::size_t count) {
    if (count >= 4 && count <= 8) {
        Pixel head[4];
        Pixel tail[4];
        std::memcpy(head, from, sizeof head);
        std::memcpy(tail, from + count - 4, sizeof tail);
        std::memcpy(to, head, sizeof head);
        std::memcpy(to + count - 4, tail, sizeof tail);
        return;
    }
    std::memmove(to, from, count * sizeof(Pixel));
}

}  // namespace

void blockCopy(Surface& target, int x, int y, int width, int height, const Surface& source, int sourceX,
               int sourceY) {
    if (width <= 0 || height <= 0) {
        return;
    }
    // Work in 64 bits so that huge sizes or places cannot overflow while clipping.
    std::int64_t left = 0;
    std::int64_t top = 0;
    std::int64_t right = width;
    std::int64_t bottom = height;
    left = std::max({left, -std::int64_t(x), -std::int64_t(sourceX)});
    top = std::max({top, -std::int64_t(y), -std::int64_t(sourceY)});
    right = std::min({right, std::int64_t(target.width()) - x, std::int64_t(source.width()) - sourceX});
    bottom = std::min({bottom, std::int64_t(target.height()) - y, std::int64_t(source.height()) - sourceY});
    if (left >= right || top >= bottom) {
        return;
    }
    const std::size_t count = std::size_t(right - left);
    target.noteChanged(int(x + left), int(y + top), int(right - left), int(bottom - top));
    const Pixel* from = source.row(int(sourceY + top)) + (sourceX + left);
    Pixel* to = target.row(int(y + top)) + (x + left);
    // The pointers step only between rows, so that they never point past the last one.
    for (std::int64_t row = top;;) {
        copyRun(to, from, count);
        if (++row == bottom) {
            break;
        }
        from += source.stride();
        to += target.stride();
    }
}

namespace {

// Source offset, relative to the source rectangle, sampled by target offset i.
std::int64_t sampleOffset(std::int64_t i, std::int64_t targetSize, std::int64_t sourceSize) {
    return ((2 * i + 1) * sourceSize) / (2 * targetSize);
}

}  // namespace

void stretchCopy(Surface& target, int x, int y, int width, int height, const Surface& source, int sourceX,
                 int sourceY, int sourceWidth, int sourceHeight) {
    if (width <= 0 || height <= 0 || sourceWidth <= 0 || sourceHeight <= 0) {
        return;
    }
    // Only target pixels inside the target image are visited.
    const std::int64_t firstColumn = std::max<std::int64_t>(0, -std::int64_t(x));
    const std::int64_t endColumn = std::min<std::int64_t>(width, std::int64_t(target.width()) - x);
    const std::int64_t firstRow = std::max<std::int64_t>(0, -std::int64_t(y));
    const std::int64_t endRow = std::min<std::int64_t>(height, std::int64_t(target.height()) - y);
    if (firstColumn >= endColumn || firstRow >= endRow) {
        return;
    }
    target.noteChanged(int(x + firstColumn), int(y + firstRow), int(endColumn - firstColumn),
                       int(endRow - firstRow));

    // Column map, with -1 for columns whose source lies outside the source image.
    thread_local std::vector<std::int32_t> columns;
    columns.resize(std::size_t(endColumn - firstColumn));
    bool allInside = true;
    for (std::int64_t i = firstColumn; i < endColumn; ++i) {
        const std::int64_t sx = sourceX + sampleOffset(i, width, sourceWidth);
        const bool inside = sx >= 0 && sx < source.width();
        columns[std::size_t(i - firstColumn)] = inside ? std::int32_t(sx) : -1;
        allInside = allInside && inside;
    }

    const Pixel* previousFrom = nullptr;
    Pixel* previousTo = nullptr;
    for (std::int64_t j = firstRow; j < endRow; ++j) {
        const std::int64_t sy = sourceY + sampleOffset(j, height, sourceHeight);
        if (sy < 0 || sy >= source.height()) {
            continue;
        }
        const Pixel* from = source.row(int(sy));
        // Points at the first target pixel drawn on this row, always inside the image.
        Pixel* to = target.row(int(y + j)) + (x + firstColumn);
        const std::size_t count = std::size_t(endColumn - firstColumn);
        if (from == previousFrom && allInside) {
            // An enlarged row repeats the row above it: copy the finished pixels.
            std::memcpy(to, previousTo, count * sizeof(Pixel));
        } else {
            for (std::size_t k = 0; k < count; ++k) {
                const std::int32_t sx = columns[k];
                if (sx >= 0) {
                    to[k] = from[sx];
                }
            }
        }
        previousFrom = from;
        previousTo = to;
    }
}

}  // namespace velmira
