#pragma once

#include "animation/FrameContext.h"

namespace velmira {

// One frame routine per effect: draws the frame for the current frameNo, then applies the
// effect's end rule. The effect table lists them with their numbers.
using EffectFrame = void (*)(FrameContext&);

void drawWave(FrameContext& context);
void drawVerticalWave(FrameContext& context);
void drawRoll(FrameContext& context);
void drawInterleavedSlide(FrameContext& context);
void drawCounterWave(FrameContext& context);
void drawZoomIn(FrameContext& context);
void drawGrowOut(FrameContext& context);
void drawRowReveal(FrameContext& context);
void drawTileReveal(FrameContext& context);
void drawBurst(FrameContext& context);
void drawGather(FrameContext& context);
void drawSpiral(FrameContext& context);

}  // namespace velmira
