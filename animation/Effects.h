#pragma once

#include "Driver.h"

namespace velmira {

// One frame routine per effect: draws the frame for the current frameNo, then applies the
// effect's end rule.
using EffectFrame = void (*)(FrameContext&);

void drawWave(FrameContext& context);            // 0
void drawVerticalWave(FrameContext& context);    // 1
void drawRoll(FrameContext& context);            // 2
void drawInterleavedSlide(FrameContext& context);  // 3
void drawCounterWave(FrameContext& context);     // 4
void drawZoomIn(FrameContext& context);          // 5
void drawGrowOut(FrameContext& context);         // 6
void drawRowReveal(FrameContext& context);       // 7
void drawTileReveal(FrameContext& context);      // 8
void drawBurst(FrameContext& context);           // 9
void drawGather(FrameContext& context);          // 10
void drawSpiral(FrameContext& context);          // 11

}  // namespace velmira
