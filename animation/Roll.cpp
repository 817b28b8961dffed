#include "Effects.h"
#include "Raster.h"

namespace velmira {

// The roll uncovers the title in its place from the bottom row upward, one row a tick,
// and stretches the topmost uncovered row up to the top of the stage.
void drawRoll(FrameContext& context) {
    const Long f = context.state.frameNo;
    blockCopy(context.target, 90, 99 - f, 140, f + 1, context.source, 0, 49 - f);
    stretchCopy(context.target, 90, 0, 140, 100 - f, context.source, 0, 50 - f, 140, 1);
    applyEndRule(context.state, 2);
    if (!context.panel.panelOpen()) {
        clearStage(context.target);
    }
}

}  // namespace velmira
