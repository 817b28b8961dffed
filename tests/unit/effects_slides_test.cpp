// The interleaved slide, the zoom-in and the grow-out, frame by frame against pictures
// worked out here from the rules of each effect.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/unit/effects_reference.h"

namespace velmira::test {
namespace {

struct Rectangle {
    std::int64_t x;
    std::int64_t y;
    std::int64_t width;
    std::int64_t height;
    bool operator==(const Rectangle&) const = default;
};

// Google Test finds this through the namespace of Rectangle and calls it when a comparison fails,
// so the message shows numbers such as (137, 74, 6, 2) instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Rectangle& r) {
    return out << "(" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ")";
}

// Each value comes from the frame number alone, not from the previous rectangle, so rounding
// errors do not add up. Frame 2 gives x = 2.8, hence 3, and a width of 274.4, hence 274.
Rectangle zoomInRectangle(int f) {
    return {halfEven(f * 1.4), f, halfEven(280 - f * 2.8), 150 - 2 * f};
}
// Opens from the centre of the stage, (140, 75). Position and width are rounded separately, so the
// two sides may differ by a pixel: frame 12 has x = 106.4, hence 106, and width 67.2, hence 67,
// which leaves 106 columns on the left and 107 on the right.
Rectangle growOutRectangle(int f) {
    return {halfEven(140 - f * 2.8), 75 - f, halfEven(f * 5.6), 2 * std::int64_t{f}};
}

// The picture is carried over from the frame before, so the clear has to come first: a zoom-in
// rectangle is smaller than the last one and would leave the old border standing.
void paintZoom(Surface& expected, const Surface& source, const Rectangle& r) {
    referenceClear(expected);
    referenceStretch(expected, r.x, r.y, r.width, r.height, source, 0, 0, 140, 50);
}

// Even title rows come in from the left and odd ones from the right, until both start at x = 70
// when f is 210. They land on rows 150 to 201, under the stage, where the clear does not reach, so
// the caller must pass the picture of the previous frame.
void paintSlide(Surface& expected, const Surface& source, int f) {
    referenceClear(expected);
    for (int r = 0; r <= 50; r += 2) {
        referenceBlock(expected, f - 140, r + 150, 140, 1, source, 0, r);
    }
    for (int r = 1; r <= 51; r += 2) {
        referenceBlock(expected, 280 - f, r + 150, 140, 1, source, 0, r);
    }
}

// The smallest rectangle holding every pixel of the stage that is not black.
Rectangle drawnInStage(const Surface& target) {
    // The bounds start inside out, so the first pixel that is not black sets all four, and a black
    // stage leaves right at -1.
    int left = 280, top = 150, right = -1, bottom = -1;
    for (int y = 0; y < 150; ++y) {
        for (int x = 0; x < 280; ++x) {
            if (target.pixel(x, y) != kBlack) {
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (right < 0) {
        return {0, 0, 0, 0};
    }
    return {left, top, right - left + 1, bottom - top + 1};
}

class SlidesTest : public EffectRun {};

TEST_F(SlidesTest, ZoomRectanglesFollowTheirTables) {
    struct Case {
        Integer effect;
        int frame;
        Rectangle rectangle;
    };
    const std::vector<Case> cases{
        {5, 0, {0, 0, 280, 150}},    {5, 1, {1, 1, 277, 148}},   {5, 2, {3, 2, 274, 146}},
        {5, 25, {35, 25, 210, 100}}, {5, 48, {67, 48, 146, 54}}, {5, 49, {69, 49, 143, 52}},
        {6, 0, {0, 0, 0, 0}},        {6, 1, {137, 74, 6, 2}},    {6, 2, {134, 73, 11, 4}},
        {6, 12, {106, 63, 67, 24}},  {6, 23, {76, 52, 129, 46}}, {6, 24, {73, 51, 134, 48}},
    };
    for (const Case& c : cases) {
        const std::string frame = "effect " + std::to_string(c.effect) + " frame " + std::to_string(c.frame);
        target = markedTarget();
        start(c.effect, c.frame);
        runTick();
        // This works only with a title that has pixels other than black along its edges; a black
        // edge would shrink the box.
        EXPECT_EQ(drawnInStage(target), c.rectangle) << frame;
        const Rectangle reference = c.effect == 5 ? zoomInRectangle(c.frame) : growOutRectangle(c.frame);
        // A rectangle without area draws nothing, so the measured box is all zeros while the
        // formula still gives the centre. One expected value cannot serve both.
        if (c.rectangle.width > 0) {
            EXPECT_EQ(reference, c.rectangle) << "reference, " << frame;
        } else {
            EXPECT_EQ(reference, (Rectangle{140, 75, 0, 0})) << "reference, " << frame;
        }
    }
}

TEST_F(SlidesTest, ZoomInFrameZeroDoublesAcrossAndTriplesDown) {
    start(5, 0);
    runTick();
    for (int y = 0; y < 150; ++y) {
        for (int x = 0; x < 280; ++x) {
            ASSERT_EQ(target.pixel(x, y), titlePixel(x / 2, y / 3)) << "at (" << x << ", " << y << ")";
        }
    }
}

TEST_F(SlidesTest, ZoomsRunTheirFramesAndEnd) {
    struct Case {
        Integer effect;
        int frames;
    };
    for (const Case& c : {Case{5, 50}, Case{6, 25}}) {
        target = markedTarget();
        expected = markedTarget();
        start(c.effect, 0);
        for (int f = 0; f < c.frames; ++f) {
            // Checked before each tick, so an effect that ends too early fails here, and one that
            // runs too long fails after the loop.
            ASSERT_EQ(state.effectNo, c.effect);
            runTick();
            paintZoom(expected, source, c.effect == 5 ? zoomInRectangle(f) : growOutRectangle(f));
            ASSERT_TRUE(sameFrame(target, expected,
                                  "effect " + std::to_string(c.effect) + " frame " + std::to_string(f)));
        }
        EXPECT_EQ(state.effectNo, kIdle);
        EXPECT_EQ(state.frameNo, c.frames);
    }
}

TEST_F(SlidesTest, SlideRunsBelowTheStageAndKeepsItsBand) {
    start(3, 0);
    for (int f = 0; f <= 210; f += 2) {
        ASSERT_EQ(state.effectNo, 3);
        runTick();
        paintSlide(expected, source, f);
        ASSERT_TRUE(sameFrame(target, expected, "slide frame " + std::to_string(f)));
        if (f == 0) {
            // Even rows lie wholly left of the target; odd rows start at the stage's right edge.
            for (int y = 150; y <= 201; ++y) {
                EXPECT_EQ(target.pixel(279, y), markedTarget().pixel(279, y)) << "row " << y;
                EXPECT_EQ(target.pixel(280, y),
                          y % 2 == 1 ? titlePixel(0, y - 150) : markedTarget().pixel(280, y))
                    << "row " << y;
            }
        }
        // Even rows now start at 150 - 140 = 10 and started at 8 one tick earlier, so columns 8
        // and 9 still show title columns 0 and 1. Odd rows cover 130 to 269 after 132 to 271,
        // which leaves 270 and 271.
        if (f == 150) {
            // Columns a row uncovers keep the outermost columns of its copy two pixels back.
            EXPECT_EQ(target.pixel(8, 150), titlePixel(0, 0));
            EXPECT_EQ(target.pixel(9, 150), titlePixel(1, 0));
            EXPECT_EQ(target.pixel(270, 151), titlePixel(138, 1));
            EXPECT_EQ(target.pixel(271, 151), titlePixel(139, 1));
        }
    }
    EXPECT_EQ(state.effectNo, kIdle);
    EXPECT_EQ(state.frameNo, 212);
    for (int y = 150; y <= 201; ++y) {
        for (int x = 70; x <= 209; ++x) {
            ASSERT_EQ(target.pixel(x, y), titlePixel(x - 70, y - 150)) << "at (" << x << ", " << y << ")";
        }
    }

    // Later ticks of other effects clear only the stage: the finished slide stays.
    const Surface afterSlide = target;
    // At frame 0 the grow-out has no area, so this tick changes nothing but the stage it clears.
    start(6, 0);
    runTick();
    for (int y = 150; y <= 201; ++y) {
        ASSERT_EQ(target.pixel(70, y), afterSlide.pixel(70, y));
    }
}

}  // namespace
}  // namespace velmira::test
