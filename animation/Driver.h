#pragma once

#include "animation/AnimationState.h"
#include "animation/EffectTable.h"
#include "animation/FrameContext.h"
#include "animation/Random.h"
#include "base/Surface.h"

namespace velmira {

// Stores frameNo + step and goes idle at the limit of the effect's entry in the table.
void applyEndRule(AnimationState& state, Effect effect);

enum class TickResult { Idle, Drew };

// One timer tick: nothing while idle; otherwise a stage clear, the frame of the running
// effect (any number outside 0..11 draws nothing and changes nothing), and Drew to tell the
// caller to refresh the display area once.
TickResult tick(AnimationState& state, const Surface& source, Surface& target, const PanelState& panel,
                RandomSource& random);

}  // namespace velmira
