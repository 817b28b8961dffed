#pragma once

#include <array>
#include <cstdint>

#include "base/Numeric.h"

namespace velmira {

constexpr int kEffectCount = 12;
constexpr Integer kIdle = -1;

constexpr int kRevealOrderSize = 70;
constexpr int kScatterColumns = 27;
constexpr int kScatterRows = 10;

// A table of 16-bit values per scatter tile, first index the tile column (0..26), second
// the tile row (0..9).
using TileTable = std::array<std::array<Integer, kScatterRows>, kScatterColumns>;

// The animation state the window carries as members: the running effect and its frame
// counter, and the arrays the random reveals and the scatters keep from frame to frame.
struct AnimationState {
    Integer effectNo = 0;  // 0..11, or -1 when no effect runs
    Long frameNo = 0;
    std::array<Integer, kRevealOrderSize> revealOrder{};
    TileTable scatterX{};
    TileTable scatterY{};
    TileTable spinRadius{};
    TileTable spinAngle{};
};

}  // namespace velmira
