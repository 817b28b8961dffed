// The surface copies against the per-pixel reference the effect tests use as well. The
// padding past each row of both surfaces holds a guard pattern that must survive, the source
// must come out unchanged, and the memory around each surface's pixels is AddressSanitizer's,
// so any touch outside them stops the run.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "animation/Raster.h"
#include "base/Surface.h"
#include "tests/fuzz/CopyCase.h"
#include "tests/support/ReferenceCopies.h"

namespace velmira::fuzz {
namespace {

// No pixel the copies write has alpha 0, so a guard word changed by a copy cannot pass
// for the guard.
constexpr Pixel kGuard = 0x00C0FFEEu;

// Mixes seed and coordinates in unsigned arithmetic, which wraps without undefined behaviour, so a
// failing input gives the same pixels on every run. The top byte is forced to 0xFF: seed 0 at (0,
// 0) mixes to 0 and yields 0xFF000000, still different from kGuard.
Pixel patternPixel(std::uint32_t seed, int x, int y) {
    std::uint32_t value = seed ^ (std::uint32_t(x) * 0x9E3779B1u) ^ (std::uint32_t(y) * 0x85EBCA77u);
    value ^= value >> 15;
    value *= 0x2C1B3C6Du;
    value ^= value >> 12;
    return 0xFF000000u | (value & 0xFFFFFFu);
}

// The surface starts out full of kGuard and only the columns below the width are overwritten. With
// width 3 and padding 2, columns 3 and 4 of each row keep the guard for checkGuards.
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

// x and y stay at -1 when no single pixel is to blame. The abort is what makes the fuzzer keep the
// input.
[[noreturn]] void fail(const char* what, const CopyCase& copy, int x = -1, int y = -1) {
    std::fprintf(
        stderr, "%s at (%d, %d): kind %d, target %dx%d+%d, source %dx%d+%d, values %d %d %d %d %d %d %d %d\n",
        what, x, y, int(copy.kind), copy.target.width, copy.target.height, copy.target.padding,
        copy.source.width, copy.source.height, copy.source.padding, copy.values[0], copy.values[1],
        copy.values[2], copy.values[3], copy.values[4], copy.values[5], copy.values[6], copy.values[7]);
    std::abort();
}

// With padding 0 the stride equals the width and the inner loop has nothing to check.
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
    // The complemented seed gives the source a pattern of its own, so that reading from the wrong
    // surface shows up as a difference.
    const Surface source = patterned(copy.source, ~copy.seed);
    const Pixels sourceBefore = pixelsOf(source);
    // Starts from the target's own pattern, so pixels the copy should leave alone are compared
    // too.
    Surface expected = target;
    // The values go in unclamped: negative sizes and the ends of the 32-bit range reach the copies
    // as they are.
    const auto [x, y, width, height, sourceX, sourceY, sourceWidth, sourceHeight] = copy.values;
    // No surface has a pixel at (-1, -1); the coordinates just pick another opaque colour from the
    // seed.
    const Pixel colour = patternPixel(copy.seed, -1, -1);

    switch (copy.kind) {
        case CopyKind::Block:
            test::referenceBlock(expected, x, y, width, height, source, sourceX, sourceY);
            blockCopy(target, x, y, width, height, source, sourceX, sourceY);
            break;
        case CopyKind::Stretch:
            test::referenceStretch(expected, x, y, width, height, source, sourceX, sourceY, sourceWidth,
                                   sourceHeight);
            stretchCopy(target, x, y, width, height, source, sourceX, sourceY, sourceWidth, sourceHeight);
            break;
        // The eight values play no part here, only the target's shape and the seed.
        case CopyKind::ClearStage:
            test::referenceFill(expected, 0, 0, kStageWidth, kStageHeight, kBlack);
            clearStage(target);
            break;
        case CopyKind::FillRect:
            test::referenceFill(expected, x, y, width, height, colour);
            target.fillRect(x, y, width, height, colour);
            break;
    }

    // The pixel comparison below leaves out the padding, so stray writes there have to be caught
    // here.
    checkGuards(target, copy, "target padding overwritten");
    checkGuards(source, copy, "source padding overwritten");
    if (pixelsOf(source) != sourceBefore) {
        fail("source changed", copy);
    }
    const Pixels actual = pixelsOf(target);
    const Pixels wanted = pixelsOf(expected);
    // Both lists have the target's size, and the index gives back the place: at width 5, k = 13 is
    // (3, 2).
    for (std::size_t k = 0; k < actual.size(); ++k) {
        if (actual[k] != wanted[k]) {
            fail("target differs from the reference", copy, int(k % std::size_t(target.width())),
                 int(k / std::size_t(target.width())));
        }
    }
    return 0;
}
