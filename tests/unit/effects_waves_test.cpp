// The wave, the vertical wave and the counter-wave, frame by frame against pictures worked
// out here from the rules of each effect.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <vector>

#include "tests/unit/effects_reference.h"

namespace velmira::test {
namespace {

struct RowCopy {
    std::int64_t x;
    std::int64_t y;
    std::int64_t sourceRow;
};

// Frames are taken as 64-bit numbers so that the reference can go on past the 32-bit range.
std::vector<RowCopy> waveCopies(std::int64_t f) {
    std::vector<RowCopy> copies;
    for (std::int64_t i = 0; i < 50; ++i) {
        const double s = std::sin(radians(double(f + 10 * i)));
        copies.push_back({halfEven(s * 15 + 70), 50 + i, i});
    }
    return copies;
}

struct VerticalPass {
    float b;
    RowCopy copy;
};

std::vector<VerticalPass> verticalWavePasses(std::int64_t f) {
    std::vector<VerticalPass> passes;
    for (float b = 0.0f; b <= 49.0f; b = b + 0.3f) {
        const double s = std::sin(radians(double(b) * 10 + double(f)));
        passes.push_back({b, {70, halfEven((double(b) + 50) + s * 10), halfEven(double(b))}});
    }
    return passes;
}

std::vector<RowCopy> verticalWaveCopies(std::int64_t f) {
    std::vector<RowCopy> copies;
    for (const VerticalPass& pass : verticalWavePasses(f)) {
        copies.push_back(pass.copy);
    }
    return copies;
}

std::vector<RowCopy> counterWaveCopies(int f) {
    std::vector<RowCopy> copies;
    const double amplitude = 40 - f / 2.0;
    for (int i = 0; i <= 48; i += 2) {
        copies.push_back({halfEven(amplitude * std::sin(radians(10 * f + 10 * i)) + 70), 50 + i, i});
    }
    for (int i = 1; i <= 49; i += 2) {
        copies.push_back({halfEven(amplitude * std::sin(radians(-(10 * f + 10 * i))) + 70), 50 + i, i});
    }
    return copies;
}

// The next picture: the previous one, the stage cleared, the rows copied in order.
void paintRows(Surface& expected, const Surface& source, const std::vector<RowCopy>& copies) {
    referenceClear(expected);
    for (const RowCopy& copy : copies) {
        referenceBlock(expected, copy.x, copy.y, 140, 1, source, 0, copy.sourceRow);
    }
}

// Where the first pixel of a title row landed on a target row, or -1.
int landedX(const Surface& target, int y, int sourceRow) {
    for (int x = 0; x < target.width(); ++x) {
        if (target.pixel(x, y) == titlePixel(0, sourceRow)) {
            return x;
        }
    }
    return -1;
}

class WavesTest : public EffectRun {};

TEST_F(WavesTest, WaveFrameZeroPutsEveryRowWhereTheSineSays) {
    // Row 3 (30 degrees) and row 15 (150 degrees) sit on either side of a half: the
    // constant makes the sine of 30 degrees fall just short of one half, that of 150 just over.
    const std::vector<int> xs{70, 73, 75, 77, 80, 81, 83, 84, 85, 85, 85, 84, 83, 81, 80, 78, 75,
                              73, 70, 67, 65, 63, 60, 59, 57, 56, 55, 55, 55, 56, 57, 59, 60, 62,
                              65, 67, 70, 73, 75, 77, 80, 81, 83, 84, 85, 85, 85, 84, 83, 81};
    const std::vector<RowCopy> copies = waveCopies(0);
    start(0, 0);
    runTick();
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(copies[std::size_t(i)].x, xs[std::size_t(i)]) << "reference, row " << i;
        EXPECT_EQ(landedX(target, 50 + i, i), xs[std::size_t(i)]) << "row " << i;
    }
    paintRows(expected, source, copies);
    EXPECT_TRUE(sameFrame(target, expected, "wave frame 0"));
    EXPECT_EQ(state.frameNo, 5);
    EXPECT_EQ(state.effectNo, 0);
}

TEST_F(WavesTest, EndlessWavesRunAWholeTurnFrameByFrame) {
    for (Integer effect : {Integer(0), Integer(1)}) {
        target = markedTarget();
        expected = markedTarget();
        start(effect, 0);
        // 72 ticks of 5 degrees make one turn of the phase.
        for (Long f = 0; f < 360; f += 5) {
            runTick();
            paintRows(expected, source, effect == 0 ? waveCopies(f) : verticalWaveCopies(f));
            ASSERT_TRUE(sameFrame(target, expected,
                                  "effect " + std::to_string(effect) + " frame " + std::to_string(f)));
            ASSERT_EQ(state.frameNo, f + 5);
            ASSERT_EQ(state.effectNo, effect);
        }
    }
}

TEST_F(WavesTest, VerticalWaveLoopMakes164SinglePrecisionPasses) {
    const std::vector<VerticalPass> passes = verticalWavePasses(0);
    ASSERT_EQ(passes.size(), 164u);
    EXPECT_EQ(passes.back().b, 48.899925f);
    int halves = 0;
    for (const VerticalPass& pass : passes) {
        if (pass.b == 1.5f) {
            EXPECT_EQ(pass.copy.sourceRow, 2);
        }
        if (pass.b == 4.5f) {
            EXPECT_EQ(pass.copy.sourceRow, 4);
        }
        halves += pass.b - std::floor(pass.b) == 0.5f;
    }
    EXPECT_EQ(halves, 2) << "only b = 1.5 and b = 4.5 are exact halves";

    // Frame 0 reaches every target row from 50 to 107 and no other.
    start(1, 0);
    runTick();
    for (int y = 0; y < 150; ++y) {
        EXPECT_EQ(target.pixel(70, y) != kBlack, y >= 50 && y <= 107) << "target row " << y;
    }
}

TEST_F(WavesTest, VerticalWaveHalvesOnTheTargetRowGoToEven) {
    struct Case {
        Long frame;
        float b;
        std::int64_t targetRow;
    };
    // b = 4.5 at frame 45 lands on 64.5, b = 1.5 at frame 75 on 61.5.
    for (const Case& c : {Case{45, 4.5f, 64}, Case{75, 1.5f, 62}}) {
        bool found = false;
        for (const VerticalPass& pass : verticalWavePasses(c.frame)) {
            if (pass.b == c.b) {
                EXPECT_EQ(pass.copy.y, c.targetRow) << "frame " << c.frame;
                found = true;
            }
        }
        EXPECT_TRUE(found);
        target = markedTarget();
        expected = markedTarget();
        start(1, c.frame);
        runTick();
        paintRows(expected, source, verticalWaveCopies(c.frame));
        EXPECT_TRUE(sameFrame(target, expected, "vertical wave frame " + std::to_string(c.frame)));
    }
}

TEST_F(WavesTest, CounterWaveRowsLandOnTheirHalves) {
    struct Case {
        Long frame;
        int row;
        int x;
    };
    // Frame 1, row 8: a sine of exactly 1 and 109.5; row 26: 30.5; frame 3, row 6: 108.5.
    const std::vector<Case> cases{{0, 0, 70}, {1, 8, 110}, {1, 26, 30}, {3, 6, 108}};
    for (const Case& c : cases) {
        target = markedTarget();
        start(4, c.frame);
        runTick();
        EXPECT_EQ(landedX(target, 50 + c.row, c.row), c.x) << "frame " << c.frame << ", row " << c.row;
        EXPECT_EQ(counterWaveCopies(c.frame)[std::size_t(c.row % 2 == 0 ? c.row / 2 : 25 + c.row / 2)].x, c.x)
            << "reference, frame " << c.frame << ", row " << c.row;
    }
}

TEST_F(WavesTest, CounterWaveRunsEightyFramesAndSettlesAtHome) {
    start(4, 0);
    for (int f = 0; f < 80; ++f) {
        ASSERT_EQ(state.effectNo, 4) << "frame " << f;
        runTick();
        paintRows(expected, source, counterWaveCopies(f));
        ASSERT_TRUE(sameFrame(target, expected, "counter-wave frame " + std::to_string(f)));
    }
    EXPECT_EQ(state.effectNo, kIdle);
    EXPECT_EQ(state.frameNo, 80);

    Surface home = markedTarget();
    referenceBlock(home, 70, 50, 140, 50, source, 0, 0);
    EXPECT_TRUE(sameFrame(target, home, "counter-wave frame 79"));
}

// Near the 32-bit limit the endless waves step back by whole turns; the frames they draw
// then must be the frames the plain count would have given.
struct WrapCase {
    Integer effect;
    Long firstFrame;
    std::int64_t largestFrame;
};

class EndlessWaveWrapTest : public WavesTest, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(EndlessWaveWrapTest, FramesPastTheLimitKeepTheirPictures) {
    const WrapCase& c = GetParam();
    start(c.effect, c.firstFrame);
    // Two turns and more past the limit.
    for (std::int64_t plain = c.firstFrame; plain < std::int64_t(c.firstFrame) + std::int64_t{5} * 160;
         plain += 5) {
        const std::int64_t drawn = state.frameNo;
        ASSERT_EQ((plain - drawn) % 360, 0) << "counter " << drawn << " for frame " << plain;
        runTick();
        paintRows(expected, source, c.effect == 0 ? waveCopies(plain) : verticalWaveCopies(plain));
        ASSERT_TRUE(sameFrame(target, expected,
                              "effect " + std::to_string(c.effect) + " frame " + std::to_string(plain)));
        ASSERT_LE(state.frameNo, c.largestFrame);
        ASSERT_GT(state.frameNo, c.largestFrame - 360);
        ASSERT_EQ(state.effectNo, c.effect);
    }
}

constexpr std::int64_t kLargest = std::numeric_limits<Long>::max();

INSTANTIATE_TEST_SUITE_P(NearTheLimit, EndlessWaveWrapTest,
                         ::testing::Values(
                             // The wave's largest phase is f + 490.
                             WrapCase{0, 2147483155, kLargest - 490},
                             // A counter set by hand beyond the phase limit is drawn a turn or two back.
                             WrapCase{0, std::numeric_limits<Long>::max(), kLargest - 490},
                             WrapCase{1, 2147483645, kLargest},
                             WrapCase{1, std::numeric_limits<Long>::max(), kLargest}),
                         [](const auto& info) {
                             return "Effect" + std::to_string(info.param.effect) + "From" +
                                    std::to_string(info.param.firstFrame);
                         });

}  // namespace
}  // namespace velmira::test
