#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "animation/Effects.h"

namespace velmira {

// The twelve effects by the number a button's index selects.
enum class Effect : Integer {
    Wave,
    VerticalWave,
    Roll,
    InterleavedSlide,
    CounterWave,
    ZoomIn,
    GrowOut,
    RowReveal,
    TileReveal,
    Burst,
    Gather,
    Spiral,
};

constexpr Integer effectNumber(Effect effect) {
    return Integer(effect);
}

// After its frame an effect adds its step to frameNo and, once the new value reaches the
// limit, goes idle. The waves have no limit.
struct EffectEntry {
    Effect effect;
    EffectFrame draw;
    Long step;
    std::optional<Long> limit;
    std::string_view name;
};

// The one list of the effects: the driver draws from it, and tools, benchmarks and tests
// walk it.
inline constexpr std::array<EffectEntry, kEffectCount> kEffectTable{{
    {Effect::Wave, drawWave, 5, std::nullopt, "wave"},
    {Effect::VerticalWave, drawVerticalWave, 5, std::nullopt, "vertical wave"},
    {Effect::Roll, drawRoll, 1, 50, "roll"},
    {Effect::InterleavedSlide, drawInterleavedSlide, 2, 212, "interleaved slide"},
    {Effect::CounterWave, drawCounterWave, 1, 80, "counter-wave"},
    {Effect::ZoomIn, drawZoomIn, 1, 50, "zoom-in"},
    {Effect::GrowOut, drawGrowOut, 1, 25, "grow-out"},
    {Effect::RowReveal, drawRowReveal, 1, 50, "row reveal"},
    {Effect::TileReveal, drawTileReveal, 1, 70, "tile reveal"},
    {Effect::Burst, drawBurst, 1, 51, "burst"},
    {Effect::Gather, drawGather, 1, 51, "gather"},
    {Effect::Spiral, drawSpiral, 1, 51, "spiral"},
}};

constexpr bool tableInEffectOrder() {
    for (std::size_t i = 0; i < kEffectTable.size(); ++i) {
        if (std::size_t(kEffectTable[i].effect) != i) {
            return false;
        }
    }
    return true;
}
static_assert(tableInEffectOrder(), "each effect's entry sits at its number");

constexpr const EffectEntry& effectEntry(Effect effect) {
    return kEffectTable[std::size_t(effect)];
}

// The entry of an effect number, or null for a number that selects no effect.
constexpr const EffectEntry* findEffect(Integer effectNo) {
    if (effectNo < 0 || effectNo >= kEffectCount) {
        return nullptr;
    }
    return &kEffectTable[std::size_t(effectNo)];
}

}  // namespace velmira
