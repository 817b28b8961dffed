/*
 * Pins down the edge values of the numeric helpers: halves when rounding, negative numbers when
 * taking the whole part, the first values beyond 16 bits, and the ends of the random range. The
 * tests share no state and can run in any order.
 */
#include "base/Numeric.h"

#include <gtest/gtest.h>

#include "animation/Random.h"

namespace velmira {
namespace {

TEST(Numeric, RoundsHalvesToTheEvenNeighbour) {
    // 69.5 and 70.5 both give 70; rounding halves upward would turn the second into 71.
    const std::pair<double, Long> cases[] = {{69.5, 70}, {70.5, 70},  {71.5, 72},  {-0.5, 0},
                                             {-1.5, -2}, {2.4999, 2}, {2.5001, 3}, {109.5, 110},
                                             {30.5, 30}, {108.5, 108}};
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(toLong(value), expected) << value;
    }
}

TEST(Numeric, WholePartIsTheFloor) {
    EXPECT_EQ(wholePart(-9.5), -10);
    EXPECT_EQ(wholePart(9.5), 9);
    EXPECT_EQ(wholePart(-0.0001), -1);
}

TEST(Numeric, IntegerRangeIsSixteenBits) {
    EXPECT_TRUE(fitsInteger(-32768));
    EXPECT_TRUE(fitsInteger(32767));
    EXPECT_FALSE(fitsInteger(32768));
    EXPECT_FALSE(fitsInteger(-32769));
    EXPECT_EQ(toInteger(-32768), -32768);
    EXPECT_EQ(clampToInteger(40000), 32767);
    EXPECT_EQ(clampToInteger(-40000), -32768);
}

TEST(Numeric, DegreesMultiplyTheConstantFirst) {
    // 30 degrees with 3.1415926535 gives a sine just under one half, 150 just over.
    EXPECT_LT(std::sin(degreesToRadians(30)), 0.5);
    EXPECT_GT(std::sin(degreesToRadians(150)), 0.5);
    EXPECT_EQ(degreesToRadians(90), 90 * 3.1415926535 / 180);
}

TEST(Numeric, RandomPickStaysBelowTheCount) {
    EXPECT_EQ(randomPick(0.0, 50), 0);
    // The largest double below 1 is the hardest input for the upper bound: it must still give the
    // last index, 49.
    EXPECT_EQ(randomPick(std::nextafter(1.0, 0.0), 50), 49);
    SeededRandom random(7);
    for (int i = 0; i < 100000; ++i) {
        const double u = random.next();
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
    }
}

}  // namespace
}  // namespace velmira
