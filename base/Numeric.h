#pragma once

// The numeric rules every effect and scroll bar follows: an integer is 16-bit signed, a
// long 32-bit signed; a floating value becomes a whole number by rounding to nearest with
// halves to the even neighbour; the whole part of a value is its floor; degrees become
// radians by multiplying by the constant first and dividing by 180 after.

#include <cmath>
#include <cstdint>
#include <limits>

namespace velmira {

using Integer = std::int16_t;
using Long = std::int32_t;

constexpr double kPi = 3.1415926535;

// Nearest whole number, halves to even (69.5 -> 70, 70.5 -> 70), in the rounding mode the
// program never changes from round-to-nearest-even. Below 2^51 in magnitude, adding and
// taking away 1.5 * 2^52 leaves the value where the spacing of doubles is 1, so the sum
// itself does the rounding; this is exact (without value-changing optimisations such as
// -ffast-math, which the build never uses) and many times cheaper than the library call
// the effects would otherwise make for every row and tile.
inline double roundHalfEven(double value) {
    constexpr double kShift = 0x1.8p52;
    if (std::fabs(value) < 0x1.0p51) {
        return (value + kShift) - kShift;
    }
    return std::nearbyint(value);
}

inline bool fitsLong(double value) {
    return value >= double(std::numeric_limits<Long>::min()) &&
           value <= double(std::numeric_limits<Long>::max());
}

inline bool fitsInteger(std::int64_t value) {
    return value >= std::numeric_limits<Integer>::min() && value <= std::numeric_limits<Integer>::max();
}

// Converts to a long by rounding; the caller keeps the value within the 32-bit range.
inline Long toLong(double value) {
    return Long(roundHalfEven(value));
}

// Converts a long to an integer; the caller keeps the value within -32768..32767.
inline Integer toInteger(Long value) {
    return Integer(value);
}

// A long brought within the integer range, for the places that meet values beyond it.
inline Integer clampToInteger(std::int64_t value) {
    if (value < std::numeric_limits<Integer>::min()) {
        return std::numeric_limits<Integer>::min();
    }
    if (value > std::numeric_limits<Integer>::max()) {
        return std::numeric_limits<Integer>::max();
    }
    return Integer(value);
}

// The whole part of a value is its floor (-9.5 -> -10).
inline double wholePart(double value) {
    return std::floor(value);
}

// A random pick among n: the whole part of u * n for u in [0, 1), giving 0..n - 1.
inline int randomPick(double u, int n) {
    return int(wholePart(u * double(n)));
}

inline double degreesToRadians(double degrees) {
    return degrees * kPi / 180;
}

}  // namespace velmira
