// The costliest frame of each of the twelve title effects (stage clear, set-up where the
// frame has one, and every copy), each beside a floor: a memset of the stage and a memcpy,
// in title rows, of as many pixels as that frame copies into the target.
//   build/bench/effects_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "animation/Driver.h"
#include "animation/Raster.h"
#include "base/Numeric.h"
#include "resources/Artwork.h"

namespace {

using namespace velmira;

constexpr int kTargetWidth = kDisplayAreaWidth;
constexpr int kTargetHeight = kDisplayAreaHeight;

// The visible part of a 5 x 5 tile whose corner is (x, y).
long tilePixels(long x, long y) {
    const long width = std::min(x + 5, long(kTargetWidth)) - std::max(x, 0L);
    const long height = std::min(y + 5, long(kTargetHeight)) - std::max(y, 0L);
    return std::max(width, 0L) * std::max(height, 0L);
}

// Pixels the gather's first frame copies: every tile at its spot.
long gatherPixels(const AnimationState& state) {
    long pixels = 0;
    for (int i = 0; i < kScatterColumns; ++i) {
        for (int j = 0; j < kScatterRows; ++j) {
            pixels += tilePixels(state.scatterX[std::size_t(i)][std::size_t(j)],
                                 state.scatterY[std::size_t(i)][std::size_t(j)]);
        }
    }
    return pixels;
}

// Pixels the spiral's first frame copies: every tile its whole radius from home.
long spiralPixels(const AnimationState& state) {
    long pixels = 0;
    for (int i = 0; i < kScatterColumns; ++i) {
        for (int j = 0; j < kScatterRows; ++j) {
            const double radius = state.spinRadius[std::size_t(i)][std::size_t(j)];
            const double angle = degreesToRadians(state.spinAngle[std::size_t(i)][std::size_t(j)]);
            pixels += tilePixels(toLong(radius * std::cos(angle) + 5 * i + kHomeX),
                                 toLong(radius * std::sin(angle) + 5 * j + kHomeY));
        }
    }
    return pixels;
}

struct Costliest {
    Effect effect;
    Long frame;
    int pixels;  // copied into the target; 0 when worked out from the state after a tick
};

// Every frame of the endless waves, the counter-wave, the roll and the burst copies the
// same; the others peak where the most of the title lands inside the target, and the
// scatters' first frame also draws the 540 random values.
const Costliest kCostliest[] = {
    {Effect::Wave, 0, 50 * kTitleWidth},
    {Effect::VerticalWave, 0, 164 * kTitleWidth},
    {Effect::Roll, 25, 101 * kTitleWidth},
    {Effect::InterleavedSlide, 210, kTitleHeight* kTitleWidth},
    {Effect::CounterWave, 0, 50 * kTitleWidth},
    {Effect::ZoomIn, 0, kStageWidth* kStageHeight},
    {Effect::GrowOut, 24, 134 * 48},
    {Effect::RowReveal, 49, 50 * kTitleWidth},
    {Effect::TileReveal, 69, 70 * 100},
    {Effect::Burst, 0, 270 * 25},
    {Effect::Gather, 0, 0},
    {Effect::Spiral, 0, 0},
};

// The state a frame starts from: for the reveals, the run's first frame has made the order.
AnimationState stateBefore(const Costliest& frame, const Surface& source, Surface& target,
                           RandomSource& random) {
    FixedPanel panel;
    AnimationState state;
    state.effectNo = effectNumber(frame.effect);
    state.frameNo = 0;
    if (frame.frame != 0) {
        tick(state, source, target, panel, random);
    }
    state.effectNo = effectNumber(frame.effect);
    state.frameNo = frame.frame;
    return state;
}

void effectFrame(benchmark::State& run, Costliest frame) {
    const Surface& source = titleBitmap();
    Surface target(kTargetWidth, kTargetHeight);
    SeededRandom random(1);
    FixedPanel panel;
    const AnimationState start = stateBefore(frame, source, target, random);
    AnimationState state = start;
    for (auto _ : run) {
        state.effectNo = start.effectNo;
        state.frameNo = start.frameNo;
        tick(state, source, target, panel, random);
        benchmark::DoNotOptimize(target.data());
    }
    long pixels = frame.pixels;
    if (frame.effect == Effect::Gather) {
        pixels = gatherPixels(state);
    } else if (frame.effect == Effect::Spiral) {
        pixels = spiralPixels(state);
    }
    run.counters["pixels"] = double(pixels);
}

long copiedPixels(const Costliest& frame) {
    if (frame.pixels != 0) {
        return frame.pixels;
    }
    const Surface& source = titleBitmap();
    Surface target(kTargetWidth, kTargetHeight);
    SeededRandom random(1);
    FixedPanel panel;
    AnimationState state = stateBefore(frame, source, target, random);
    tick(state, source, target, panel, random);
    return frame.effect == Effect::Gather ? gatherPixels(state) : spiralPixels(state);
}

void floorFrame(benchmark::State& run, long pixels) {
    const Surface& source = titleBitmap();
    Surface target(kTargetWidth, kTargetHeight);
    for (auto _ : run) {
        for (int y = 0; y < kStageHeight; ++y) {
            std::memset(target.row(y), 0, kStageWidth * sizeof(Pixel));
        }
        long left = pixels;
        for (int row = 0; left > 0; ++row) {
            const long count = std::min(left, long(kTitleWidth));
            std::memcpy(target.row(row % kTargetHeight) + kHomeX, source.row(row % kTitleHeight),
                        std::size_t(count) * sizeof(Pixel));
            left -= count;
        }
        benchmark::DoNotOptimize(target.data());
    }
    run.counters["pixels"] = double(pixels);
}

}  // namespace

int main(int argc, char** argv) {
    for (const Costliest& frame : kCostliest) {
        const EffectEntry& entry = effectEntry(frame.effect);
        std::string name(entry.name);
        std::replace_if(
            name.begin(), name.end(), [](char c) { return c == ' ' || c == '-'; }, '_');
        const std::string label = std::to_string(effectNumber(frame.effect)) + "_" + name;
        benchmark::RegisterBenchmark(("effect" + label).c_str(), effectFrame, frame);
        benchmark::RegisterBenchmark(("floor" + label).c_str(), floorFrame, copiedPixels(frame));
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
