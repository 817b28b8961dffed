#pragma once

#include <array>

#include "animation/AnimationState.h"
#include "animation/Random.h"
#include "base/Surface.h"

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

}  // namespace velmira
