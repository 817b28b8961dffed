#include "Driver.h"

#include "Effects.h"
#include "Raster.h"

namespace velmira {

namespace {

constexpr std::array<EffectFrame, kEffectCount> kEffects{
    drawWave,    drawVerticalWave, drawRoll,      drawInterleavedSlide, drawCounterWave, drawZoomIn,
    drawGrowOut, drawRowReveal,    drawTileReveal, drawBurst,           drawGather,      drawSpiral,
};

}  // namespace

void applyEndRule(AnimationState& state, int effect) {
    const EndRule& rule = kEndRules[std::size_t(effect)];
    state.frameNo = Long(std::int64_t(state.frameNo) + rule.step);
    if (rule.limit && state.frameNo >= *rule.limit) {
        state.effectNo = kIdle;
    }
}

TickResult tick(AnimationState& state, const Surface& source, Surface& target, const PanelState& panel,
                RandomSource& random) {
    ShufflePool shufflePool{};
    if (state.effectNo == kIdle) {
        return TickResult::Idle;
    }
    clearStage(target);
    if (state.effectNo >= 0 && state.effectNo < kEffectCount) {
        FrameContext context{source, target, state, shufflePool, random, panel};
        kEffects[std::size_t(state.effectNo)](context);
    }
    return TickResult::Drew;
}

}  // namespace velmira
