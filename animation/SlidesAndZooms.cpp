#include "Effects.h"
#include "Numeric.h"
#include "Raster.h"
#include "RunGuard.h"

// The slide and the two zooms: whole-title copies whose place and size follow the frame.
namespace velmira {

namespace {

constexpr int kTitleWidth = 140;
constexpr int kTitleRows = 52;
constexpr int kZoomSourceHeight = 50;

// The slide runs below the stage, where no stage clear reaches, so its rows keep the
// columns they uncover from the frame before.
constexpr Long kSlideTop = 150;

}  // namespace

void drawInterleavedSlide(FrameContext& context) {
    if (endIfOutsideRun(context.state, 3)) {
        return;
    }
    const Long f = context.state.frameNo;
    for (Long r = 0; r < kTitleRows; r += 2) {
        blockCopy(context.target, f - 140, r + kSlideTop, kTitleWidth, 1, context.source, 0, r);
    }
    for (Long r = 1; r < kTitleRows; r += 2) {
        blockCopy(context.target, 280 - f, r + kSlideTop, kTitleWidth, 1, context.source, 0, r);
    }
    applyEndRule(context.state, 3);
}

void drawZoomIn(FrameContext& context) {
    if (endIfOutsideRun(context.state, 5)) {
        return;
    }
    const Long f = context.state.frameNo;
    stretchCopy(context.target, toLong(f * 1.4), f, toLong(280 - f * 2.8), 150 - 2 * f, context.source, 0, 0,
                kTitleWidth, kZoomSourceHeight);
    applyEndRule(context.state, 5);
}

void drawGrowOut(FrameContext& context) {
    if (endIfOutsideRun(context.state, 6)) {
        return;
    }
    const Long f = context.state.frameNo;
    stretchCopy(context.target, toLong(140 - f * 2.8), 75 - f, toLong(f * 5.6), 2 * f, context.source, 0, 0,
                kTitleWidth, kZoomSourceHeight);
    applyEndRule(context.state, 6);
}

}  // namespace velmira
