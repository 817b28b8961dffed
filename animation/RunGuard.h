#pragma once

#include "animation/Driver.h"

namespace velmira {

// A press starts a bounded effect at frame 0 and its end rule stops it at its limit, so its
// frame arithmetic only meets the frames of one run. A counter outside them can only come
// from state set directly; such a tick draws nothing and ends the effect instead of feeding
// the formulas values they were not made for.
inline bool endIfOutsideRun(AnimationState& state, Effect effect) {
    const Long limit = *effectEntry(effect).limit;
    if (state.frameNo >= 0 && state.frameNo < limit) {
        return false;
    }
    state.effectNo = kIdle;
    return true;
}

}  // namespace velmira
