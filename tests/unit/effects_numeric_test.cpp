// Rounding to the nearest whole number with halves to even, as every effect place uses it.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/Numeric.h"

namespace velmira {
namespace {

TEST(EffectsNumericTest, HalvesGoToTheEvenNeighbour) {
    struct Case {
        double value;
        double rounded;
    };
    const Case cases[] = {
        {69.5, 70},
        {70.5, 70},
        {71.5, 72},
        {-0.5, 0},
        {-1.5, -2},
        {-9.5, -10},
        {0.49999999999999994, 0},
        {77.49999999999999, 77},
        {2.5000000000000004, 3},
        {0x1.0p51 - 0.5, 0x1.0p51},
        {0x1.0p51 + 1.5, 0x1.0p51 + 2},
        {-0x1.0p51 - 0.5, -0x1.0p51},
        {1e300, 1e300},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(roundHalfEven(c.value), c.rounded) << c.value;
        EXPECT_EQ(roundHalfEven(c.value), std::nearbyint(c.value)) << c.value;
    }
}

TEST(EffectsNumericTest, AgreesWithTheLibraryAcrossTheRangeOfPlaces) {
    // Every quarter from -1000 to 1000 and the doubles either side of each.
    for (int quarter = -4000; quarter <= 4000; ++quarter) {
        const double value = quarter / 4.0;
        for (const double probe : {std::nextafter(value, -1e9), value, std::nextafter(value, 1e9)}) {
            ASSERT_EQ(roundHalfEven(probe), std::nearbyint(probe)) << probe;
        }
    }
}

}  // namespace
}  // namespace velmira
