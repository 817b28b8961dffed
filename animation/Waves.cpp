#include <cmath>
#include <cstdint>
#include <limits>

#include "animation/Effects.h"
#include "animation/Raster.h"
#include "animation/RunGuard.h"
#include "base/Numeric.h"

// The wave effects move whole title rows along sine curves; every copy is one 140 x 1 row.
namespace velmira {

namespace {

constexpr Long kRowCount = kTitleArtRows;

// The never-ending waves repeat every 360 degrees of phase. When the counter (or, for the
// wave, its largest phase f + 490) would leave the 32-bit range, it steps back by whole
// turns and keeps cycling through the last turn below the limit: the frames it then draws
// are frames it has drawn before, and they match the frames the plain count would give.
constexpr Long kTurn = 360;
constexpr Long kLargestLong = std::numeric_limits<Long>::max();
constexpr Long kWaveLargestFrame = kLargestLong - 10 * (kRowCount - 1);
constexpr Long kVerticalWaveLargestFrame = kLargestLong;

Long backByTurns(std::int64_t frame, Long largest) {
    if (frame <= largest) {
        return Long(frame);
    }
    const std::int64_t turns = (frame - largest + kTurn - 1) / kTurn;
    return Long(frame - turns * kTurn);
}

void stepEndlessWave(AnimationState& state, Long frame, Effect effect, Long largest) {
    state.frameNo = backByTurns(std::int64_t(frame) + effectEntry(effect).step, largest);
}

void copyRow(FrameContext& context, Long x, Long y, Long sourceRow) {
    blockCopy(context.target, x, y, kTitleWidth, 1, context.source, 0, sourceRow);
}

// One row of the counter-wave: phase d in degrees, swinging about the home place.
void counterWaveRow(FrameContext& context, Long row, Long d, double amplitude) {
    const double s = std::sin(degreesToRadians(d));
    copyRow(context, toLong(amplitude * s + kHomeX), kHomeY + row, row);
}

}  // namespace

void drawWave(FrameContext& context) {
    const Long f = backByTurns(context.state.frameNo, kWaveLargestFrame);
    for (Long i = 0; i < kRowCount; ++i) {
        const Long d = f + 10 * i;
        const double s = std::sin(degreesToRadians(d));
        copyRow(context, toLong(s * 15 + kHomeX), kHomeY + i, i);
    }
    stepEndlessWave(context.state, f, Effect::Wave, kWaveLargestFrame);
}

void drawVerticalWave(FrameContext& context) {
    const Long f = context.state.frameNo;
    // The loop variable is single precision on purpose: 164 passes, b from 0 to 48.899925.
    for (float b = 0; b <= 49; b = b + 0.3f) {
        const double s = std::sin(degreesToRadians(double(b) * 10 + f));
        const Long sourceRow = toLong(b);
        const Long y = toLong((double(b) + kHomeY) + s * 10);
        copyRow(context, kHomeX, y, sourceRow);
    }
    stepEndlessWave(context.state, f, Effect::VerticalWave, kVerticalWaveLargestFrame);
}

void drawCounterWave(FrameContext& context) {
    if (endIfOutsideRun(context.state, Effect::CounterWave)) {
        return;
    }
    const Long f = context.state.frameNo;
    const double amplitude = 40 - double(f) / 2;
    for (Long i = 0; i <= 48; i += 2) {
        counterWaveRow(context, i, 10 * f + 10 * i, amplitude);
    }
    for (Long i = 1; i <= 49; i += 2) {
        counterWaveRow(context, i, -(10 * f + 10 * i), amplitude);
    }
    applyEndRule(context.state, Effect::CounterWave);
}

}  // namespace velmira
