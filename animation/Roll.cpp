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

// Each frame 0..49 writes the whole band of 140 x 100: f + 1 title rows under 100 - f rows
// stretched from one, all from the title's rows 0..50.
SurfaceArea rollRewrites(const FrameContext& context) {
    const Long f = context.state.frameNo;
    const SurfaceArea band{kRollX, 0, kTitleWidth, kRollBottom + 1};
    const bool whole = f >= 0 && f < kTitleArtRows && context.source.width() >= kTitleWidth &&
                       context.source.height() > kTitleArtRows &&
                       context.target.width() >= band.x + band.width &&
                       context.target.height() >= band.height;
    return whole ? band : SurfaceArea{};
}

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
