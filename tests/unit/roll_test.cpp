/*
 * Runs effect number 2 tick by tick against a title whose pixels all differ, and compares the
 * target with a frame computed pixel by pixel from the frame number. The fixture holds the
 * surfaces and the animation state; a test calls start() and then runTick(). A tick draws the
 * frame for the current frameNo and then counts up, so after n ticks the target shows frame n - 1.
 * The last tests need no fixture: they check the end rules of the other effects and the two
 * bitmaps.
 */
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "animation/Driver.h"
#include "animation/Effects.h"
#include "animation/Raster.h"
#include "resources/Artwork.h"
#include "tests/support/TestSupport.h"

namespace velmira {
namespace {

class NoRandom final : public RandomSource {
public:
    // ADD_FAILURE marks the test as failed without leaving it, so a value must still be returned.
    double next() override {
        ADD_FAILURE() << "the roll takes no random values";
        return 0;
    }
};

// A title of distinct rows, so that every row of the roll can be told apart.
Surface rowCodedTitle() {
    Surface title(140, 52);
    for (int y = 0; y < 52; ++y) {
        for (int x = 0; x < 140; ++x) {
            // Red runs from 10 to 61 and green from 0 to 139, so no two pixels share a colour and
            // none is black. A shift of one row or one column therefore shows as a difference.
            title.setPixel(x, y, pixelFromRgb(std::uint8_t(10 + y), std::uint8_t(x), 0x33));
        }
    }
    return title;
}

struct RollFixture : ::testing::Test {
    Surface source = rowCodedTitle();
    Surface target{kDisplayAreaWidth, kDisplayAreaHeight};
    FixedPanel panel;
    NoRandom random;
    AnimationState state;

    // Only the state is reset; the target keeps its old pixels, so the next tick has to replace
    // them by itself.
    void start() {
        state.effectNo = 2;
        state.frameNo = 0;
    }
    TickResult runTick() { return tick(state, source, target, panel, random); }
};

// The frame f of the roll from its description: title rows 49 - f..49 on target rows
// 99 - f..99 at x = 90, and source row 50 - f stretched over rows 0..99 - f.
Surface expectedRollFrame(const Surface& source, int f) {
    Surface expected(kDisplayAreaWidth, kDisplayAreaHeight);
    for (int y = 0; y < 100; ++y) {
        // For f = 10, target rows 0..89 repeat source row 40, and rows 90..99 take source rows
        // 40..49. Both branches give row 50 - f where they meet. For f = 0 the second branch is
        // not reached, and every row shows source row 50.
        const int sourceRow = y <= 99 - f ? 50 - f : y - 50;
        for (int x = 0; x < 140; ++x) {
            expected.setPixel(90 + x, y, source.pixel(x, sourceRow));
        }
    }
    return expected;
}

TEST_F(RollFixture, EveryFrameUncoversOneMoreRowFromTheBottom) {
    start();
    for (int f = 0; f < 50; ++f) {
        ASSERT_EQ(state.frameNo, f);
        EXPECT_EQ(runTick(), TickResult::Drew);
        ASSERT_EQ(test::firstDifference(target, expectedRollFrame(source, f)), "") << "frame " << f;
    }
    // The tick that draws frame 49 also ends the effect: it still returns Drew, and leaves 50 in
    // frameNo.
    EXPECT_EQ(state.effectNo, kIdle);
    EXPECT_EQ(state.frameNo, 50);
}

// Pixels that something else wrote beside the roll's band and inside it go black or are
// drawn over on the next frame.
TEST_F(RollFixture, PixelsWrittenBesideTheBandAreClearedByTheNextFrame) {
    start();
    for (int f = 0; f < 10; ++f) {
        runTick();
    }
    const Pixel stray = pixelFromRgb(250, 0, 250);
    // The band covers columns 90..229 and rows 0..99. The first three points lie just outside its
    // left, right and bottom edges, the last one inside it.
    for (const auto& [x, y] :
         {std::pair{89, 5}, std::pair{230, 5}, std::pair{100, 100}, std::pair{150, 40}}) {
        target.setPixel(x, y, stray);
    }
    runTick();
    EXPECT_EQ(test::firstDifference(target, expectedRollFrame(source, 10)), "");
}

TEST_F(RollFixture, FrameZeroShowsSourceRow50AcrossTheWholeBand) {
    start();
    runTick();
    for (int y = 0; y < 100; ++y) {
        EXPECT_EQ(target.pixel(90, y), source.pixel(0, 50)) << y;
    }
    EXPECT_EQ(target.pixel(90, 100), kBlack);
    EXPECT_EQ(target.pixel(89, 0), kBlack);
    EXPECT_EQ(target.pixel(230, 0), kBlack);
}

TEST_F(RollFixture, LastFrameWithTheRealTitle) {
    source = titleBitmap();
    start();
    // Frame 49 can be drawn without the 49 before it, because a frame follows from frameNo alone.
    state.frameNo = 49;
    runTick();
    for (int x = 0; x < 140; ++x) {
        for (int y = 51; y < 100; ++y) {
            ASSERT_EQ(target.pixel(90 + x, y), source.pixel(x, y - 50));
        }
        // 50 - 49 = 1, so source row 1 is stretched over rows 0..50; row 51 shows the same source
        // row again, as the first of the unstretched ones.
        for (int y = 0; y <= 50; ++y) {
            ASSERT_EQ(target.pixel(90 + x, y), source.pixel(x, 1));
        }
    }
    EXPECT_EQ(state.effectNo, kIdle);
    EXPECT_EQ(state.frameNo, 50);
}

TEST_F(RollFixture, ClosedPanelLeavesABlackStageAfterEveryFrame) {
    panel.open = false;
    target.fill(pixelFromRgb(1, 1, 1));
    start();
    // Made from the same fill as the target and cleared by clearStage, so pixels that clearing
    // leaves alone compare equal too.
    const Surface black = [] {
        Surface s(kDisplayAreaWidth, kDisplayAreaHeight, pixelFromRgb(1, 1, 1));
        clearStage(s);
        return s;
    }();
    int ticks = 0;
    while (state.effectNo != kIdle) {
        ASSERT_EQ(runTick(), TickResult::Drew);
        ASSERT_EQ(test::firstDifference(target, black), "") << "tick " << ticks;
        ++ticks;
    }
    EXPECT_EQ(ticks, 50);
    EXPECT_EQ(state.frameNo, 50);
}

TEST_F(RollFixture, APressAtFrame30RestartsAtFrameZero) {
    start();
    for (int i = 0; i < 30; ++i) {
        runTick();
    }
    ASSERT_EQ(state.frameNo, 30);
    start();  // what the button does
    runTick();
    EXPECT_EQ(test::firstDifference(target, expectedRollFrame(source, 0)), "");
    EXPECT_EQ(state.frameNo, 1);
}

TEST_F(RollFixture, IdleTicksDrawNothing) {
    state.effectNo = kIdle;
    state.frameNo = 17;
    target.fill(pixelFromRgb(4, 5, 6));
    const Surface before = target;
    EXPECT_EQ(runTick(), TickResult::Idle);
    EXPECT_EQ(test::firstDifference(target, before), "");
    EXPECT_EQ(state.frameNo, 17);
}

TEST_F(RollFixture, UnknownEffectsClearAndRefreshWithoutCounting) {
    // Numbers just past the last effect, below zero, and at both ends of the signed 16-bit range.
    for (Integer effect : {Integer(12), Integer(-2), Integer(32767), Integer(-32768)}) {
        state.effectNo = effect;
        state.frameNo = 7;
        target.fill(pixelFromRgb(4, 5, 6));
        EXPECT_EQ(runTick(), TickResult::Drew) << effect;
        EXPECT_EQ(target.pixel(0, 0), kBlack);
        EXPECT_EQ(target.pixel(279, 149), kBlack);
        // The clearing ends at column 279 and row 149; the pixel diagonally beyond that corner
        // keeps its fill.
        EXPECT_EQ(target.pixel(280, 150), pixelFromRgb(4, 5, 6));
        EXPECT_EQ(state.frameNo, 7);
        EXPECT_EQ(state.effectNo, effect);
    }
}

TEST(EndRules, EveryEffectRunsItsNumberOfFrames) {
    // effect, frames drawn until idle, frameNo left behind (0 and 1 never end)
    struct Run {
        int effect;
        int frames;
        Long lastFrameNo;
    };
    // Effect 3 counts in steps of two: 106 frames leave 212. For the others the count left behind
    // equals the frames drawn.
    const Run table[] = {{2, 50, 50}, {3, 106, 212}, {4, 80, 80}, {5, 50, 50},  {6, 25, 25},
                         {7, 50, 50}, {8, 70, 70},   {9, 51, 51}, {10, 51, 51}, {11, 51, 51}};
    for (const auto& [effect, frames, lastFrameNo] : table) {
        AnimationState state;
        state.effectNo = Integer(effect);
        state.frameNo = 0;
        int drawn = 0;
        // The limit of 1000 turns an effect that never ends into a failed count instead of a hang.
        while (state.effectNo != kIdle && drawn < 1000) {
            applyEndRule(state, Effect(effect));
            ++drawn;
        }
        EXPECT_EQ(drawn, frames) << "effect " << effect;
        EXPECT_EQ(state.frameNo, lastFrameNo) << "effect " << effect;
    }
    for (int effect : {0, 1}) {
        AnimationState state;
        state.effectNo = Integer(effect);
        for (int i = 0; i < 10000; ++i) {
            applyEndRule(state, Effect(effect));
        }
        EXPECT_EQ(state.effectNo, effect);
        // 10000 calls add 5 each. The total is above 32767, so frameNo has to hold more than 16
        // bits.
        EXPECT_EQ(state.frameNo, 50000);
    }
}

TEST(Artwork, TitleKeepsItsBlackMargins) {
    const Surface& title = titleBitmap();
    ASSERT_EQ(title.width(), 140);
    ASSERT_EQ(title.height(), 52);
    int lit = 0;
    for (int y = 0; y < 52; ++y) {
        for (int x = 0; x < 140; ++x) {
            const bool inside = x >= 25 && x <= 116 && y >= 3 && y <= 47;
            if (!inside) {
                ASSERT_EQ(title.pixel(x, y), kBlack) << x << ", " << y;
            } else if (title.pixel(x, y) != kBlack) {
                ++lit;
            }
        }
    }
    // Without this, an entirely black bitmap would pass the margin check.
    EXPECT_GT(lit, 500);
}

TEST(Artwork, DecorationIsYellowOnBlackIn24Shades) {
    const Surface& girl = imggirlBitmap();
    ASSERT_EQ(girl.width(), 100);
    ASSERT_EQ(girl.height(), 50);
    std::set<Pixel> shades;
    for (int y = 0; y < 50; ++y) {
        for (int x = 0; x < 100; ++x) {
            shades.insert(girl.pixel(x, y));
        }
    }
    EXPECT_EQ(shades.size(), 24u);
    // The set is sorted by pixel value, so its ends are the darkest and the brightest shade; black
    // is one of the 24.
    EXPECT_EQ(*shades.begin(), kBlack);
    EXPECT_EQ(*shades.rbegin(), pixelFromRgb(0xFF, 0xFF, 0x40));
}

}  // namespace
}  // namespace velmira
