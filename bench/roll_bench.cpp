// One frame of the roll (stage clear and its two copies) against the floor of a memset of
// the stage and a memcpy of as many pixels as the roll copies.
#include <benchmark/benchmark.h>

#include <cstring>

#include "animation/Driver.h"
#include "animation/Raster.h"
#include "resources/Artwork.h"

namespace {

using namespace velmira;

// The costliest roll frame copies 100 title-wide rows: f + 1 rows and 100 - f rows.
constexpr int kFrame = 25;

void rollFrame(benchmark::State& state) {
    const Surface& source = titleBitmap();
    Surface target(kDisplayAreaWidth, kDisplayAreaHeight);
    FixedPanel panel;
    SeededRandom random(1);
    AnimationState animation;
    for (auto _ : state) {
        animation.effectNo = effectNumber(Effect::Roll);
        animation.frameNo = kFrame;
        tick(animation, source, target, panel, random);
        benchmark::DoNotOptimize(target.data());
    }
}
BENCHMARK(rollFrame);

void floorMemsetMemcpy(benchmark::State& state) {
    const Surface& source = titleBitmap();
    Surface target(kDisplayAreaWidth, kDisplayAreaHeight);
    for (auto _ : state) {
        for (int y = 0; y < kStageHeight; ++y) {
            std::memset(target.row(y), 0, kStageWidth * sizeof(Pixel));
        }
        for (int y = 0; y < 100; ++y) {
            std::memcpy(target.row(y) + kHomeX + 20, source.row(y % kTitleHeight),
                        kTitleWidth * sizeof(Pixel));
        }
        benchmark::DoNotOptimize(target.data());
    }
}
BENCHMARK(floorMemsetMemcpy);

}  // namespace

BENCHMARK_MAIN();
