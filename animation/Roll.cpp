#include "animation/Driver.h"
#include "animation/Effects.h"
#include "animation/Raster.h"

namespace velmira {

namespace {

// The roll draws 20 pixels right of the home place.
constexpr int kRollX = 90;
// The bottom target row of the roll: title row 49 lands there.
constexpr int kRollBottom = 99;

}  // namespace

// The roll uncovers the title in its place from the bottom row upward, one row a tick,
// and stretches the topmost uncovered row up to the top of the stage.
void drawRoll(FrameContext& context) {
    const Long f = context.state.frameNo;
    blockCopy(context.target, kRollX, kRollBottom - f, kTitleWidth, f + 1, context.source, 0, 49 - f);
    stretchCopy(context.target, kRollX, 0, kTitleWidth, kRollBottom + 1 - f, context.source, 0, 50 - f,
                kTitleWidth, 1);
    applyEndRule(context.state, Effect::Roll);
    if (!context.panel.panelOpen()) {
        clearStage(context.target);
    }
}

}  // namespace velmira
