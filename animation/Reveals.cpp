#include <algorithm>

#include "animation/Effects.h"
#include "animation/Raster.h"
#include "animation/RunGuard.h"
#include "base/Numeric.h"

// The random reveals: a permutation of the pieces made on the first frame, and every frame
// drawing the pieces uncovered so far at the home place.
namespace velmira {

namespace {

constexpr Long kRowPieces = 50;
constexpr Long kTilePieces = 70;
constexpr Long kTileColumns = 14;
constexpr Long kTileSize = 10;

// Draws count pieces out of the tick's pool, one random value a pick; each pick removes
// its entry and closes the gap, always moving up to the pool's second-last entry.
void shuffle(FrameContext& context, Long count) {
    ShufflePool& pool = context.shufflePool;
    for (Long k = 0; k < count; ++k) {
        pool[std::size_t(k)] = Integer(k);
    }
    for (Long n = 0; n < count; ++n) {
        const Long live = count - n;
        // The source promises [0, 1); the clamp only keeps a faulty one inside the pool.
        const Long p = std::clamp<Long>(randomPick(context.random.next(), live), 0, live - 1);
        context.state.revealOrder[std::size_t(n)] = pool[std::size_t(p)];
        for (Long q = p; q <= count - 2; ++q) {
            pool[std::size_t(q)] = pool[std::size_t(q) + 1];
        }
    }
}

}  // namespace

void drawRowReveal(FrameContext& context) {
    if (endIfOutsideRun(context.state, Effect::RowReveal)) {
        return;
    }
    const Long f = context.state.frameNo;
    if (f == 0) {
        shuffle(context, kRowPieces);
    }
    for (Long r = 0; r <= f; ++r) {
        const Integer v = context.state.revealOrder[std::size_t(r)];
        blockCopy(context.target, kHomeX, Integer(v + kHomeY), kTitleWidth, 1, context.source, 0, v);
    }
    applyEndRule(context.state, Effect::RowReveal);
}

void drawTileReveal(FrameContext& context) {
    if (endIfOutsideRun(context.state, Effect::TileReveal)) {
        return;
    }
    const Long f = context.state.frameNo;
    if (f == 0) {
        shuffle(context, kTilePieces);
    }
    for (Long r = 0; r <= f; ++r) {
        const Integer t = context.state.revealOrder[std::size_t(r)];
        const Long c = t % kTileColumns;
        const Long w = t / kTileColumns;
        blockCopy(context.target, Integer(kTileSize * c + kHomeX), Integer(kTileSize * w + kHomeY), kTileSize,
                  kTileSize, context.source, kTileSize * c, kTileSize * w);
    }
    applyEndRule(context.state, Effect::TileReveal);
}

}  // namespace velmira
