#include "Effects.h"

// Effects whose drawing is not written yet: each keeps its frame counter and end rule, so
// the driver runs and ends them like the finished ones.
namespace velmira {

void drawWave(FrameContext& context) { applyEndRule(context.state, 0); }
void drawVerticalWave(FrameContext& context) { applyEndRule(context.state, 1); }
void drawInterleavedSlide(FrameContext& context) { applyEndRule(context.state, 3); }
void drawCounterWave(FrameContext& context) { applyEndRule(context.state, 4); }
void drawZoomIn(FrameContext& context) { applyEndRule(context.state, 5); }
void drawGrowOut(FrameContext& context) { applyEndRule(context.state, 6); }
void drawRowReveal(FrameContext& context) { applyEndRule(context.state, 7); }
void drawTileReveal(FrameContext& context) { applyEndRule(context.state, 8); }
void drawBurst(FrameContext& context) { applyEndRule(context.state, 9); }
void drawGather(FrameContext& context) { applyEndRule(context.state, 10); }
void drawSpiral(FrameContext& context) { applyEndRule(context.state, 11); }

}  // namespace velmira
