#include "animation/Effects.h"
#include "animation/Raster.h"
#include "animation/RunGuard.h"
#include "base/Numeric.h"

// The slide and the two zooms: whole-title copies whose place and size follow the frame.
namespace velmira {

namespace {

constexpr int kZoomSourceHeight = kTitleArtRows;

// The slide runs below the stage, where no stage clear reaches, so its rows keep the
// columns they uncover from the frame before.
constexpr Long kSlideTop = kStageHeight;

}  // namespace

void drawInterleavedSlide(FrameContext& context) {
    if (endIfOutsideRun(context.state, Effect::InterleavedSlide)) {
        return;
    }
    const Long f = context.state.frameNo;
    for (Long r = 0; r < kTitleHeight; r += 2) {
        blockCopy(context.target, f - kTitleWidth, r + kSlideTop, kTitleWidth, 1, context.source, 0, r);
    }
    for (Long r = 1; r < kTitleHeight; r += 2) {
        blockCopy(context.target, kStageWidth - f, r + kSlideTop, kTitleWidth, 1, context.source, 0, r);
    }
    applyEndRule(context.state, Effect::InterleavedSlide);
}

void drawZoomIn(FrameContext& context) {
    if (endIfOutsideRun(context.state, Effect::ZoomIn)) {
        return;
    }
    const Long f = context.state.frameNo;
    stretchCopy(context.target, toLong(f * 1.4), f, toLong(kStageWidth - f * 2.8), kStageHeight - 2 * f,
                context.source, 0, 0, kTitleWidth, kZoomSourceHeight);
    applyEndRule(context.state, Effect::ZoomIn);
}

void drawGrowOut(FrameContext& context) {
    if (endIfOutsideRun(context.state, Effect::GrowOut)) {
        return;
    }
    const Long f = context.state.frameNo;
    stretchCopy(context.target, toLong(140 - f * 2.8), 75 - f, toLong(f * 5.6), 2 * f, context.source, 0, 0,
                kTitleWidth, kZoomSourceHeight);
    applyEndRule(context.state, Effect::GrowOut);
}

}  // namespace velmira
