// The row reveal and the tile reveal: the shuffle, the pieces of every frame and what the
// two effects leave in the order they share.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "tests/unit/effects_reference.h"

namespace velmira::test {
namespace {

// The pool starts as 0..N - 1; each pick takes the whole part of u times the live count,
// and the entries after it move down one place.
std::vector<int> referenceShuffle(RandomSource& random, int count) {
    // Room for the larger of the two counts, the 70 tiles; a count above that would write past the
    // end.
    std::array<int, 70> pool{};
    for (int k = 0; k < count; ++k) {
        pool[std::size_t(k)] = k;
    }
    std::vector<int> order;
    for (int n = 0; n < count; ++n) {
        // With u below 1, p stays within the live entries, 0 to count - n - 1: for 50 rows, a
        // first u of 0.5 picks entry 25.
        const int p = int(std::floor(random.next() * double(count - n)));
        order.push_back(pool[std::size_t(p)]);
        // The move runs over the whole pool, not just the live part. With a count of 4, picking
        // entry 1 turns 0 1 2 3 into 0 2 3 3; the next pick looks only at the first three, so the
        // repeated 3 at the end is not reached.
        for (int q = p; q <= count - 2; ++q) {
            pool[std::size_t(q)] = pool[std::size_t(q) + 1];
        }
    }
    return order;
}

// The piece count is also the number of random values the shuffle takes and the number of frames
// in a run.
struct Reveal {
    Integer effect;
    int pieces;
};

const Reveal kRows{7, 50};
const Reveal kTiles{8, 70};

void paintPiece(Surface& expected, const Surface& source, Integer effect, int piece) {
    if (effect == 7) {
        referenceBlock(expected, 70, piece + 50, 140, 1, source, 0, piece);
    } else {
        // Tiles are numbered along rows of 14: piece 17 is column 3, row 1, copied from (30, 10)
        // in the title to (100, 60) in the target.
        const std::int64_t column = piece % 14;
        const std::int64_t row = piece / 14;
        referenceBlock(expected, 10 * column + 70, 10 * row + 50, 10, 10, source, 10 * column, 10 * row);
    }
}

// Pieces of the title showing at home: rows for the row reveal, tiles for the tile reveal.
int piecesShown(const Surface& target, Integer effect) {
    int shown = 0;
    const int count = effect == 7 ? 50 : 70;
    for (int piece = 0; piece < count; ++piece) {
        const int x = effect == 7 ? 70 : 10 * (piece % 14) + 70;
        const int y = effect == 7 ? piece + 50 : 10 * (piece / 14) + 50;
        // The top left pixel is enough to tell, as no pixel of the synthetic title is black and
        // the stage is cleared to black.
        shown += target.pixel(x, y) != kBlack;
    }
    return shown;
}

class RevealsTest : public ::testing::Test {
protected:
    // Only the effect and the counter are reset; the reveal order stays in the state from one run
    // to the next, which the tests below rely on.
    void start(Integer effect) {
        state.effectNo = effect;
        state.frameNo = 0;
    }
    void runTick(RandomSource& random) { tick(state, source, target, panel, random); }
    std::vector<int> order(int count) const {
        return std::vector<int>(state.revealOrder.begin(), state.revealOrder.begin() + count);
    }

    Surface source = syntheticTitle();
    Surface target = markedTarget();
    AnimationState state;
    FixedPanel panel;
};

class RevealRunTest : public RevealsTest, public ::testing::WithParamInterface<Reveal> {};

TEST_P(RevealRunTest, EachFrameShowsOneMorePieceUntilTheTitleIsWhole) {
    const Reveal& reveal = GetParam();
    // Same seed, same stream: one source fills the script for the code under test, the other feeds
    // the reference shuffle. The script holds exactly one value per piece, so a draw too many
    // fails the test.
    ReplayableRandom values(20261220);
    ReplayableRandom replay(20261220);
    ScriptedRandom random;
    for (int n = 0; n < reveal.pieces; ++n) {
        random.push(values.next());
    }
    const std::vector<int> expectedOrder = referenceShuffle(replay, reveal.pieces);

    Surface expected = markedTarget();
    start(reveal.effect);
    for (int f = 0; f < reveal.pieces; ++f) {
        // Checked before each tick, so an effect that goes idle before its last piece is caught
        // here.
        ASSERT_EQ(state.effectNo, reveal.effect);
        runTick(random);
        // The whole shuffle happens on the first frame: N values, no more, no fewer.
        ASSERT_EQ(random.taken(), reveal.pieces) << "frame " << f;
        if (f == 0) {
            ASSERT_EQ(order(reveal.pieces), expectedOrder);
        }
        // The expected frame is rebuilt from black each time with pieces 0 to f of the order, so a
        // piece lost or misplaced in an earlier frame cannot carry over into it.
        referenceClear(expected);
        for (int r = 0; r <= f; ++r) {
            paintPiece(expected, source, reveal.effect, expectedOrder[std::size_t(r)]);
        }
        const std::string frame = "effect " + std::to_string(reveal.effect) + " frame " + std::to_string(f);
        ASSERT_TRUE(sameFrame(target, expected, frame));
        ASSERT_EQ(piecesShown(target, reveal.effect), f + 1) << frame;
    }
    EXPECT_EQ(state.effectNo, kIdle);
    EXPECT_EQ(state.frameNo, reveal.pieces);

    std::vector<int> sorted = order(reveal.pieces);
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> all(std::size_t(reveal.pieces));
    std::iota(all.begin(), all.end(), 0);
    EXPECT_EQ(sorted, all) << "a permutation";

    // Both effects cover 140 by 50 pixels, as 50 rows or as 14 by 5 tiles, so the title's last two
    // rows, 50 and 51, are not shown.
    Surface home = markedTarget();
    referenceBlock(home, 70, 50, 140, 50, source, 0, 0);
    EXPECT_TRUE(sameFrame(target, home, "last frame"));
}

TEST_P(RevealRunTest, ExtremeValuesPickTheFirstAndTheLastLiveEntry) {
    const Reveal& reveal = GetParam();
    ScriptedRandom zeros;
    // A value of 0 picks entry 0 each time, and the move down brings the next number to the front,
    // so the order comes out ascending.
    zeros.push(0.0, reveal.pieces);
    start(reveal.effect);
    runTick(zeros);
    std::vector<int> ascending(std::size_t(reveal.pieces));
    std::iota(ascending.begin(), ascending.end(), 0);
    EXPECT_EQ(order(reveal.pieces), ascending);

    ScriptedRandom nearlyOnes;
    // The largest double below 1 still floors to the last live entry when multiplied by the live
    // count: 69 of 70, then 68 of 69, and so on down to 0.
    nearlyOnes.push(std::nextafter(1.0, 0.0), reveal.pieces);
    start(reveal.effect);
    runTick(nearlyOnes);
    std::vector<int> descending(ascending.rbegin(), ascending.rend());
    EXPECT_EQ(order(reveal.pieces), descending);
    EXPECT_EQ(nearlyOnes.left(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Reveals, RevealRunTest, ::testing::Values(kRows, kTiles),
                         [](const auto& info) { return info.param.effect == 7 ? "Rows" : "Tiles"; });

TEST_F(RevealsTest, RowRevealLeavesTheTileOrderBeyondItsRows) {
    ReplayableRandom random(7);
    // The tile run goes first because it fills all 70 entries; the row run may then replace only
    // the first 50.
    start(8);
    for (int f = 0; f < 70; ++f) {
        runTick(random);
    }
    const std::vector<int> tiles = order(70);
    start(7);
    for (int f = 0; f < 50; ++f) {
        runTick(random);
    }
    EXPECT_EQ(state.effectNo, kIdle);
    const std::vector<int> after = order(70);
    EXPECT_TRUE(std::equal(after.begin() + 50, after.end(), tiles.begin() + 50));
    // Without this, a row run that never shuffled would pass too, since the entries past 50 would
    // match just the same.
    EXPECT_NE(std::vector<int>(after.begin(), after.begin() + 50),
              std::vector<int>(tiles.begin(), tiles.begin() + 50));
}

}  // namespace
}  // namespace velmira::test
