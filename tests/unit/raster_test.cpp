/*
 * Checks the block copy, the stretch copy and the stage clear on small in-memory surfaces. Sources
 * carry their own coordinates in their pixels, so a misplaced copy shows up as a wrong colour at a
 * known place. Block copies are compared with a slow picture built pixel by pixel from the
 * definition, while stretch copies are compared with source coordinates worked out in the tests.
 * Targets start in a colour the source never contains, which makes stray writes visible as well as
 * missing ones.
 */
#include "animation/Raster.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "tests/support/TestSupport.h"

namespace velmira {
namespace {

// A source whose every pixel tells where it came from.
Surface numberedSurface(int width, int height) {
    Surface surface(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The casts wrap above 255, so pixels stay distinct only up to 256 by 256; the largest
            // source here is 140 by 50. The constant blue keeps them all different from black and
            // from the target fills.
            surface.setPixel(x, y, pixelFromRgb(std::uint8_t(x), std::uint8_t(y), 0x5A));
        }
    }
    return surface;
}

// What a block copy must give, pixel by pixel, from its definition.
Surface expectedBlock(Surface target, int x, int y, int width, int height, const Surface& source, int sx,
                      int sy) {
    // Visit the target's pixels, so that huge sizes cost nothing here.
    for (long long ty = 0; ty < target.height(); ++ty) {
        for (long long tx = 0; tx < target.width(); ++tx) {
            // 64-bit arithmetic keeps these differences and sums from overflowing for any int
            // arguments.
            const long long i = tx - x;
            const long long j = ty - y;
            const long long fromX = sx + i;
            const long long fromY = sy + j;
            // A source place outside the image skips that pixel without shifting the rest. With x
            // = 2 and sx = -5, target column 2 would read column -5 and stays as it was; column 7
            // is the first painted, from source column 0.
            if (i >= 0 && j >= 0 && i < width && j < height && fromX >= 0 && fromY >= 0 &&
                fromX < source.width() && fromY < source.height()) {
                target.setPixel(int(tx), int(ty), source.pixel(int(fromX), int(fromY)));
            }
        }
    }
    return target;
}

struct BlockCase {
    const char* name;
    int x, y, width, height, sourceX, sourceY;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BlockCase; otherwise failures would print the struct's raw bytes.
void PrintTo(const BlockCase& c, std::ostream* out) {
    *out << c.name;
}

class BlockCopyTest : public ::testing::TestWithParam<BlockCase> {};

TEST_P(BlockCopyTest, LandsClippedToBothImages) {
    const BlockCase& c = GetParam();
    const Surface source = numberedSurface(40, 30);
    Surface target(50, 35, pixelFromRgb(9, 9, 9));
    // Taken before the copy under test runs: the target is passed by value, so the expected
    // picture starts from the same untouched fill.
    const Surface expected = expectedBlock(target, c.x, c.y, c.width, c.height, source, c.sourceX, c.sourceY);
    blockCopy(target, c.x, c.y, c.width, c.height, source, c.sourceX, c.sourceY);
    EXPECT_EQ(test::firstDifference(target, expected), "") << c.name;
}

// The last two cases guard the edge arithmetic: 2147483000 + 1000 exceeds the 32-bit maximum, so a
// right edge computed in int would overflow.
INSTANTIATE_TEST_SUITE_P(
    Copies, BlockCopyTest,
    ::testing::Values(BlockCase{"inside", 5, 6, 20, 10, 3, 4}, BlockCase{"off the left", -7, 3, 20, 10, 0, 0},
                      BlockCase{"off the top", 3, -4, 20, 10, 0, 0},
                      BlockCase{"off the right", 40, 3, 20, 10, 0, 0},
                      BlockCase{"off the bottom", 3, 30, 20, 10, 0, 0},
                      BlockCase{"negative source place", 2, 2, 20, 10, -5, -3},
                      BlockCase{"source partly outside", 2, 2, 20, 10, 30, 25},
                      BlockCase{"wholly outside the target", -40, 0, 20, 10, 0, 0},
                      BlockCase{"zero width", 5, 5, 0, 10, 0, 0}, BlockCase{"zero height", 5, 5, 10, 0, 0, 0},
                      BlockCase{"negative size", 5, 5, -10, 10, 0, 0},
                      BlockCase{"huge size", -2, -2, 2000000000, 2000000000, 0, 0},
                      BlockCase{"place near the 32-bit limit", 2147483000, 5, 1000, 10, 0, 0}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in parameter names, so "off the
        // left" becomes "off_the_left". Names must also remain unique after this replacement.
        std::string name = info.param.name;
        for (char& ch : name) {
            if (!std::isalnum(static_cast<unsigned char>(ch))) {
                ch = '_';
            }
        }
        return name;
    });

TEST(StretchCopy, EnlargesTwiceAcrossAndThreeTimesDown) {
    const Surface source = numberedSurface(140, 50);
    Surface target(317, 261);
    stretchCopy(target, 0, 0, 280, 150, source, 0, 0, 140, 50);
    for (int y = 0; y < 150; ++y) {
        for (int x = 0; x < 280; ++x) {
            ASSERT_EQ(target.pixel(x, y), source.pixel(x / 2, y / 3)) << "at (" << x << ", " << y << ")";
        }
    }
    // The first column and the first row past the 280 by 150 destination must stay black.
    EXPECT_EQ(target.pixel(280, 0), kBlack);
    EXPECT_EQ(target.pixel(0, 150), kBlack);
}

TEST(StretchCopy, ReducesBySamplingThePixelUnderEachCentre) {
    const Surface source = numberedSurface(140, 50);
    Surface target(20, 20);
    stretchCopy(target, 1, 1, 6, 2, source, 0, 0, 140, 50);
    // Column i takes source column floor((2i + 1) * 140 / 12), row j floor((2j + 1) * 50 / 4).
    const int columns[] = {11, 35, 58, 81, 105, 128};
    // For i = 0, 140 / 12 = 11.67 gives column 11; for j = 1, 150 / 4 = 37.5 gives row 37.
    // Sampling at the left edge would give column 0 instead.
    const int rows[] = {12, 37};
    for (int j = 0; j < 2; ++j) {
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(target.pixel(1 + i, 1 + j), source.pixel(columns[i], rows[j]));
        }
    }
    EXPECT_EQ(target.pixel(0, 0), kBlack);
    EXPECT_EQ(target.pixel(7, 1), kBlack);
}

TEST(StretchCopy, ClipsAtTheTargetAndSkipsPixelsWhoseSourceIsOutside) {
    const Surface source = numberedSurface(10, 10);
    Surface target(8, 8, pixelFromRgb(1, 2, 3));
    // Twice as large, from (-2, -2): the first four target columns and rows read outside.
    stretchCopy(target, -1, -1, 12, 12, source, -2, -2, 6, 6);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            // The destination starts at -1, so target column x is destination column x + 1. Column
            // 2 reads source column -1 and keeps its fill, column 3 reads 0 and column 7 reads 2.
            const int sx = -2 + (x + 1) / 2;
            const int sy = -2 + (y + 1) / 2;
            const Pixel expected = source.contains(sx, sy) ? source.pixel(sx, sy) : pixelFromRgb(1, 2, 3);
            ASSERT_EQ(target.pixel(x, y), expected) << "at (" << x << ", " << y << ")";
        }
    }
}

TEST(StretchCopy, ZeroOrNegativeSizesDrawNothing) {
    const Surface source = numberedSurface(10, 10);
    const Surface untouched(8, 8);
    for (const auto& [w, h, sw, sh] : std::vector<std::array<int, 4>>{
             {0, 5, 5, 5}, {5, 0, 5, 5}, {5, 5, 0, 5}, {5, 5, 5, 0}, {-5, 5, 5, 5}, {5, 5, 5, -5}}) {
        Surface target(8, 8);
        stretchCopy(target, 0, 0, w, h, source, 0, 0, sw, sh);
        EXPECT_EQ(test::firstDifference(target, untouched), "") << w << " " << h << " " << sw << " " << sh;
    }
}

TEST(StageClear, BlacksColumns0To279AndRows0To149Only) {
    Surface target(317, 261, pixelFromRgb(200, 100, 50));
    clearStage(target);
    EXPECT_EQ(target.pixel(0, 0), kBlack);
    EXPECT_EQ(target.pixel(279, 149), kBlack);
    EXPECT_EQ(target.pixel(280, 0), pixelFromRgb(200, 100, 50));
    EXPECT_EQ(target.pixel(0, 150), pixelFromRgb(200, 100, 50));
}

// A clear blacks the whole stage however its pixels were written since the last one: noted
// or not (a decoder writes rows straight through row()), and after a clear of the same
// value that wrote the same place.
TEST(StageClear, BlacksTheStageAgainWhateverWasWrittenSinceTheLast) {
    const Pixel white = pixelFromRgb(255, 255, 255);
    Surface target(317, 261);
    // This first clear matters: it gives the second one an earlier clear of the same value to
    // follow.
    clearStage(target);
    target.row(10)[20] = white;    // not noted
    target.row(149)[279] = white;  // not noted, the stage's last pixel
    target.setPixel(100, 40, white);
    clearStage(target);
    // The pairs are (x, y), the reverse of the row(y)[x] order used for the writes.
    for (const auto& [x, y] : {std::pair{20, 10}, std::pair{279, 149}, std::pair{100, 40}}) {
        EXPECT_EQ(target.pixel(x, y), kBlack) << x << "," << y;
    }
}

TEST(Surface, RowsOfAWiderStrideKeepTheirPaddingThroughFillsAndCopies) {
    constexpr Pixel kPadding = 0x00ABCDEFu;
    // Width 5 with stride 7 leaves two padding pixels, at indexes 5 and 6 of each row. The
    // constructor's fill reaches them too, which plants the marker checked below.
    Surface target(5, 4, 7, kPadding);
    EXPECT_EQ(target.stride(), 7);
    EXPECT_EQ(target.row(1), target.data() + 7);
    target.fill(pixelFromRgb(1, 2, 3));
    // Both copies run past the right edge: this one would reach column 7 if it were clipped to the
    // stride instead of the width.
    blockCopy(target, -1, 1, 9, 9, numberedSurface(10, 10), 0, 0);
    stretchCopy(target, -3, -3, 20, 20, numberedSurface(3, 3), 0, 0, 3, 3);
    for (int y = 0; y < 4; ++y) {
        EXPECT_EQ(target.row(y)[5], kPadding) << y;
        EXPECT_EQ(target.row(y)[6], kPadding) << y;
    }
    EXPECT_EQ(Surface(5, 4, 2, kBlack).stride(), 5);  // never narrower than a row
}

}  // namespace
}  // namespace velmira
