#pragma once

#include <array>
#include <optional>

#include "AnimationState.h"
#include "Random.h"
#include "Surface.h"

namespace velmira {

// The driver asks whether the panel is open (the decorative image in the display area is
// visible) without knowing the window.
class PanelState {
public:
    virtual ~PanelState() = default;
    virtual bool panelOpen() const = 0;
};

// A panel state set by hand, for tools, benchmarks and tests that run effects without a
// window.
struct FixedPanel final : PanelState {
    explicit FixedPanel(bool isOpen = true) : open(isOpen) {}
    bool panelOpen() const override { return open; }
    bool open;
};

// Created zero at the start of every tick and discarded at its end.
using ShufflePool = std::array<Integer, kRevealOrderSize>;

// Everything one frame routine may touch.
struct FrameContext {
    const Surface& source;
    Surface& target;
    AnimationState& state;
    ShufflePool& shufflePool;
    RandomSource& random;
    const PanelState& panel;
};

// After its frame an effect adds its step to frameNo and, once the new value reaches the
// limit, goes idle. Effects 0 and 1 have no limit.
struct EndRule {
    Long step;
    std::optional<Long> limit;
};

constexpr std::array<EndRule, kEffectCount> kEndRules{{
    {5, std::nullopt},  // 0 wave
    {5, std::nullopt},  // 1 vertical wave
    {1, 50},            // 2 roll
    {2, 212},           // 3 interleaved slide
    {1, 80},            // 4 counter-wave
    {1, 50},            // 5 zoom-in
    {1, 25},            // 6 grow-out
    {1, 50},            // 7 row reveal
    {1, 70},            // 8 tile reveal
    {1, 51},            // 9 burst
    {1, 51},            // 10 gather
    {1, 51},            // 11 spiral
}};

// Stores frameNo + step and goes idle at the limit of the effect's rule.
void applyEndRule(AnimationState& state, int effect);

enum class TickResult { Idle, Drew };

// One timer tick: nothing while idle; otherwise a stage clear, the frame of the running
// effect (any number outside 0..11 draws nothing and changes nothing), and Drew to tell the
// caller to refresh the display area once.
TickResult tick(AnimationState& state, const Surface& source, Surface& target, const PanelState& panel,
                RandomSource& random);

}  // namespace velmira
