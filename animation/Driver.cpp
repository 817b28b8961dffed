/*
 * Each tick looks up the running effect and calls its frame routine, which advances frameNo
 * itself, so tick leaves the counter alone.
 */
#include "animation/Driver.h"

#include <cstdint>

#include "animation/Raster.h"

namespace velmira {

void applyEndRule(AnimationState& state, Effect effect) {
    const EffectEntry& entry = effectEntry(effect);
    state.frameNo = Long(std::int64_t(state.frameNo) + entry.step);
    // With step 1 and limit 50, the call after frame 49 stores 50 and goes idle, so frame 50 is
    // not drawn.
    if (entry.limit && state.frameNo >= *entry.limit) {
        state.effectNo = kIdle;
    }
}

TickResult tick(AnimationState& state, const Surface& source, Surface& target, const PanelState& panel,
                RandomSource& random) {
    ShufflePool shufflePool{};
    // Returning before the clear keeps an ended effect's last frame on the target.
    if (state.effectNo == kIdle) {
        return TickResult::Idle;
    }
    const EffectEntry* entry = findEffect(state.effectNo);
    FrameContext context{source, target, state, shufflePool, random, panel};
    clearStage(target);
    if (entry) {
        entry->draw(context);
    }
    return TickResult::Drew;
}

}  // namespace velmira
