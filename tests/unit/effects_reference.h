#pragma once

// Shared by the effect tests: a synthetic title whose every pixel tells its own (x, y), a
// hand-fed and a replayable random source, and a reference painter written pixel by pixel
// so that expected frames do not go through the copies under test.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <deque>
#include <string>

#include "animation/Driver.h"
#include "animation/Raster.h"
#include "base/Surface.h"
#include "tests/support/ReferenceCopies.h"
#include "tests/support/TestSupport.h"

namespace velmira::test {

constexpr int kTargetWidth = kDisplayAreaWidth;
constexpr int kTargetHeight = kDisplayAreaHeight;
constexpr int kTitleWidth = 140;
constexpr int kTitleHeight = 52;

// Red is the column, green the row: no two pixels alike and none of them black.
inline Pixel titlePixel(int x, int y) {
    return pixelFromRgb(std::uint8_t(x), std::uint8_t(y), 0x5A);
}

inline Surface syntheticTitle() {
    Surface title(kTitleWidth, kTitleHeight);
    for (int y = 0; y < kTitleHeight; ++y) {
        for (int x = 0; x < kTitleWidth; ++x) {
            title.setPixel(x, y, titlePixel(x, y));
        }
    }
    return title;
}

// Gives the values it was handed, in order, and counts what was taken.
class ScriptedRandom final : public RandomSource {
public:
    void push(double value, int times = 1) {
        for (int n = 0; n < times; ++n) {
            values_.push_back(value);
        }
    }
    double next() override {
        ++taken_;
        if (values_.empty()) {
            ADD_FAILURE() << "random value " << taken_ << " asked for beyond the script";
            return 0;
        }
        const double value = values_.front();
        values_.pop_front();
        return value;
    }
    int taken() const { return taken_; }
    std::size_t left() const { return values_.size(); }

private:
    std::deque<double> values_;
    int taken_ = 0;
};

// A splitmix64 stream in [0, 1): two sources with the same seed give the same values, one
// for the code under test and one for the reference.
class ReplayableRandom final : public RandomSource {
public:
    explicit ReplayableRandom(std::uint64_t seed) : state_(seed) {}
    double next() override {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        return double(z >> 11) * 0x1.0p-53;
    }

private:
    std::uint64_t state_;
};

// Nearest whole number with halves to the even neighbour, worked out by hand.
inline std::int64_t halfEven(double value) {
    const double below = std::floor(value);
    const double rest = value - below;
    if (rest < 0.5) {
        return std::int64_t(below);
    }
    if (rest > 0.5) {
        return std::int64_t(below) + 1;
    }
    const std::int64_t whole = std::int64_t(below);
    return whole % 2 == 0 ? whole : whole + 1;
}

inline double radians(double degrees) {
    return degrees * 3.1415926535 / 180;
}

// The stage, 280 by 150 from the top left, cleared to black.
inline void referenceClear(Surface& target) {
    referenceFill(target, 0, 0, 280, 150, kBlack);
}

// Equal surfaces, or the frame and the first pixel where they part.
inline ::testing::AssertionResult sameFrame(const Surface& actual, const Surface& expected,
                                            const std::string& frame) {
    const std::string difference = firstDifference(actual, expected);
    if (difference.empty()) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << frame << ": " << difference << " (checksum " << std::hex
                                         << checksum(actual) << ", expected " << checksum(expected) << ")";
}

// A target as the window has it, black, with a frame of grey outside the stage so that
// what the stage clear does not reach shows.
inline Surface markedTarget() {
    Surface target(kTargetWidth, kTargetHeight);
    target.fill(pixelFromRgb(0x40, 0x40, 0x40));
    target.fillRect(0, 0, 280, 150, kBlack);
    return target;
}

// A run of one effect on the synthetic title, into a marked target, with scripted random
// values; expected starts as the same marked target.
class EffectRun : public ::testing::Test {
protected:
    void start(Integer effect, Long frame) {
        state.effectNo = effect;
        state.frameNo = frame;
    }
    void runTick() { tick(state, source, target, panel, random); }

    Surface source = syntheticTitle();
    Surface target = markedTarget();
    Surface expected = markedTarget();
    AnimationState state;
    FixedPanel panel;
    ScriptedRandom random;
};

}  // namespace velmira::test
