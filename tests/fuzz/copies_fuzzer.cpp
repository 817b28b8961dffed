// The surface copies against a per-pixel reference: every target pixel asks which source
// pixel, if any, the rules give it. The padding past each row of both surfaces holds a guard
// pattern that must survive, the source must come out unchanged, and the memory around
// each surface's pixels is AddressSanitizer's, so any touch outside them stops the run.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "animation/Raster.h"
#include "base/Surface.h"
#include "tests/fuzz/CopyCase.h"

namespace velmira::fuzz {
namespace {

// No pixel the copies write has alpha 0, so a guard word changed by a copy cannot pass
// for the guard.
constexpr Pixel kGuard = 0x00C0FFEEu;

Pixel patternPixel(std::uint32_t seed, int x, int y) {
    std::uint32_t value = seed ^ (std::uint32_t(x) * 0x9E3779B1u) ^ (std::uint32_t(y) * 0x85EBCA77u);
    value ^= value >> 15;
    value *= 0x2C1B3C6Du;
    value ^= value >> 12;
    return 0xFF000000u | (value & 0xFFFFFFu);
}

Surface patterned(const SurfaceShape& shape, std::uint32_t seed) {
    Surface surface(shape.width, shape.height, shape.width + shape.padding, kGuard);
    for (int y = 0; y < shape.height; ++y) {
        for (int x = 0; x < shape.width; ++x) {
            surface.setPixel(x, y, patternPixel(seed, x, y));
        }
    }
    return surface;
}

// The target's pixels, row after row, without padding.
using Pixels = std::vector<Pixel>;

Pixels pixelsOf(const Surface& surface) {
    Pixels pixels;
    pixels.reserve(std::size_t(surface.width()) * std::size_t(surface.height()));
    for (int y = 0; y < surface.height(); ++y) {
        pixels.insert(pixels.end(), surface.row(y), surface.row(y) + surface.width());
    }
    return pixels;
}

// Offset i of a target run of length size, if i lies inside the run.
bool insideRun(std::int64_t place, std::int64_t size, std::int64_t target, std::int64_t& i) {
    i = target - place;
    return i >= 0 && i < size;
}

void referenceBlockCopy(Pixels& target, int targetWidth, int targetHeight, const CopyCase& copy,
                        const Surface& source) {
    const auto [x, y, width, height, sourceX, sourceY, unusedWidth, unusedHeight] = copy.values;
    for (int ty = 0; ty < targetHeight; ++ty) {
        for (int tx = 0; tx < targetWidth; ++tx) {
            std::int64_t i = 0;
            std::int64_t j = 0;
            if (!insideRun(x, width, tx, i) || !insideRun(y, height, ty, j)) {
                continue;
            }
            const std::int64_t sx = std::int64_t(sourceX) + i;
            const std::int64_t sy = std::int64_t(sourceY) + j;
            if (sx >= 0 && sy >= 0 && sx < source.width() && sy < source.height()) {
                target[std::size_t(ty) * std::size_t(targetWidth) + std::size_t(tx)] =
                    source.pixel(int(sx), int(sy));
            }
        }
    }
}

// floor((2i + 1) * sourceSize / (2 * size)) in 128 bits, out of reach of any overflow.
std::int64_t sampled(std::int64_t i, std::int64_t size, std::int64_t sourceSize) {
    const __int128 numerator = (__int128(2) * i + 1) * sourceSize;
    return std::int64_t(numerator / (__int128(2) * size));
}

void referenceStretchCopy(Pixels& target, int targetWidth, int targetHeight, const CopyCase& copy,
                          const Surface& source) {
    const auto [x, y, width, height, sourceX, sourceY, sourceWidth, sourceHeight] = copy.values;
    if (sourceWidth <= 0 || sourceHeight <= 0) {
        return;
    }
    for (int ty = 0; ty < targetHeight; ++ty) {
        for (int tx = 0; tx < targetWidth; ++tx) {
            std::int64_t i = 0;
            std::int64_t j = 0;
            if (!insideRun(x, width, tx, i) || !insideRun(y, height, ty, j)) {
                continue;
            }
            const std::int64_t sx = sourceX + sampled(i, width, sourceWidth);
            const std::int64_t sy = sourceY + sampled(j, height, sourceHeight);
            if (sx >= 0 && sy >= 0 && sx < source.width() && sy < source.height()) {
                target[std::size_t(ty) * std::size_t(targetWidth) + std::size_t(tx)] =
                    source.pixel(int(sx), int(sy));
            }
        }
    }
}

void referenceFill(Pixels& target, int targetWidth, int targetHeight, std::int64_t x, std::int64_t y,
                   std::int64_t width, std::int64_t height, Pixel value) {
    for (int ty = 0; ty < targetHeight; ++ty) {
        for (int tx = 0; tx < targetWidth; ++tx) {
            std::int64_t i = 0;
            std::int64_t j = 0;
            if (insideRun(x, width, tx, i) && insideRun(y, height, ty, j)) {
                target[std::size_t(ty) * std::size_t(targetWidth) + std::size_t(tx)] = value;
            }
        }
    }
}

[[noreturn]] void fail(const char* what, const CopyCase& copy, int x = -1, int y = -1) {
    std::fprintf(
        stderr, "%s at (%d, %d): kind %d, target %dx%d+%d, source %dx%d+%d, values %d %d %d %d %d %d %d %d\n",
        what, x, y, int(copy.kind), copy.target.width, copy.target.height, copy.target.padding,
        copy.source.width, copy.source.height, copy.source.padding, copy.values[0], copy.values[1],
        copy.values[2], copy.values[3], copy.values[4], copy.values[5], copy.values[6], copy.values[7]);
    std::abort();
}

void checkGuards(const Surface& surface, const CopyCase& copy, const char* which) {
    for (int y = 0; y < surface.height(); ++y) {
        for (int x = surface.width(); x < surface.stride(); ++x) {
            if (surface.row(y)[x] != kGuard) {
                fail(which, copy, x, y);
            }
        }
    }
}

}  // namespace
}  // namespace velmira::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmira;
    using namespace velmira::fuzz;
    const CopyCase copy = readCopyCase(data, size);
    Surface target = patterned(copy.target, copy.seed);
    const Surface source = patterned(copy.source, ~copy.seed);
    const Pixels sourceBefore = pixelsOf(source);
    Pixels expected = pixelsOf(target);
    const auto [x, y, width, height, sourceX, sourceY, sourceWidth, sourceHeight] = copy.values;
    const Pixel colour = patternPixel(copy.seed, -1, -1);

    switch (copy.kind) {
        case CopyKind::Block:
            referenceBlockCopy(expected, target.width(), target.height(), copy, source);
            blockCopy(target, x, y, width, height, source, sourceX, sourceY);
            break;
        case CopyKind::Stretch:
            referenceStretchCopy(expected, target.width(), target.height(), copy, source);
            stretchCopy(target, x, y, width, height, source, sourceX, sourceY, sourceWidth, sourceHeight);
            break;
        case CopyKind::ClearStage:
            referenceFill(expected, target.width(), target.height(), 0, 0, kStageWidth, kStageHeight, kBlack);
            clearStage(target);
            break;
        case CopyKind::FillRect:
            referenceFill(expected, target.width(), target.height(), x, y, width, height, colour);
            target.fillRect(x, y, width, height, colour);
            break;
    }

    checkGuards(target, copy, "target padding overwritten");
    checkGuards(source, copy, "source padding overwritten");
    if (pixelsOf(source) != sourceBefore) {
        fail("source changed", copy);
    }
    const Pixels actual = pixelsOf(target);
    for (std::size_t k = 0; k < actual.size(); ++k) {
        if (actual[k] != expected[k]) {
            fail("target differs from the reference", copy, int(k % std::size_t(target.width())),
                 int(k / std::size_t(target.width())));
        }
    }
    return 0;
}
