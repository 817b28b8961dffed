// The burst, the gather and the spiral: the set-up of the random values, every tile of
// every frame, the exact halves and the tiles that land beyond the stage.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/unit/effects_reference.h"

namespace velmira::test {
namespace {

using Tiles = std::array<std::array<int, 10>, 27>;

struct Place {
    std::int64_t x;
    std::int64_t y;
    bool operator==(const Place&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Place& place) {
    return out << "(" << place.x << ", " << place.y << ")";
}

// What the set-up keeps per tile: the spot (burst, gather) or the radius and angle (spiral).
struct TileValues {
    Tiles first{};
    Tiles second{};
};

TileValues referenceSetUp(RandomSource& random, Integer effect) {
    TileValues values;
    for (int i = 0; i < 27; ++i) {
        for (int j = 0; j < 10; ++j) {
            const double u1 = random.next();
            const double u2 = random.next();
            if (effect == 11) {
                values.first[i][j] = int(std::floor(u1 * 150));
                values.second[i][j] = int(std::floor(u2 * 360));
            } else {
                values.first[i][j] = int(std::floor(u1 * 300 - 10));
                values.second[i][j] = int(std::floor(u2 * 160 - 10));
            }
        }
    }
    return values;
}

// A share of the way from home to the spot: f for the burst, 50 - f for the gather.
Place travelPlace(int spotX, int spotY, int i, int j, int share) {
    const std::int64_t dx = (spotX - 70) - 5 * i;
    const std::int64_t dy = (spotY - 50) - 5 * j;
    return {halfEven(double(dx * share) / 50 + (5 * i + 70)),
            halfEven(double(dy * share) / 50 + (5 * j + 50))};
}

Place spiralPlace(int radius, int angle, int i, int j, int f) {
    const double c = std::cos(radians(angle));
    const double s = std::sin(radians(angle));
    const double reach = double(radius * (50 - f)) / 50;
    return {halfEven(reach * c + (5 * i + 70)), halfEven(reach * s + (5 * j + 50))};
}

int advance(int angle) {
    return angle + 10 >= 360 ? angle + 10 - 360 : angle + 10;
}

// One frame of the given effect on the reference's own copy of the tile values.
void paintScatterFrame(Surface& expected, const Surface& source, Integer effect, TileValues& values, int f) {
    referenceClear(expected);
    for (int i = 0; i < 27; ++i) {
        for (int j = 0; j < 10; ++j) {
            Place place{};
            if (effect == 11) {
                values.second[i][j] = advance(values.second[i][j]);
                place = spiralPlace(values.first[i][j], values.second[i][j], i, j, f);
            } else {
                place = travelPlace(values.first[i][j], values.second[i][j], i, j, effect == 9 ? f : 50 - f);
            }
            referenceBlock(expected, place.x, place.y, 5, 5, source, 5 * std::int64_t(i),
                           5 * std::int64_t(j));
        }
    }
}

Tiles asTiles(const TileTable& table) {
    Tiles tiles{};
    for (int i = 0; i < 27; ++i) {
        for (int j = 0; j < 10; ++j) {
            tiles[i][j] = table[std::size_t(i)][std::size_t(j)];
        }
    }
    return tiles;
}

// Where the top left pixel of a tile's source square landed, or (-1, -1).
Place foundAt(const Surface& target, int i, int j) {
    for (int y = 0; y < target.height(); ++y) {
        for (int x = 0; x < target.width(); ++x) {
            if (target.pixel(x, y) == titlePixel(5 * i, 5 * j)) {
                return {x, y};
            }
        }
    }
    return {-1, -1};
}

// The title's columns 0..134 and rows 0..49 at home; its last five columns never show.
Surface wholeTitle(const Surface& source) {
    Surface home = markedTarget();
    referenceBlock(home, 70, 50, 135, 50, source, 0, 0);
    return home;
}

class ScattersTest : public ::testing::Test {
protected:
    void start(Integer effect, Long frame = 0) {
        state.effectNo = effect;
        state.frameNo = frame;
    }
    void runTick(RandomSource& random) { tick(state, source, target, panel, random); }
    void setAll(TileTable& table, int value) {
        for (auto& column : table) {
            column.fill(Integer(value));
        }
    }
    // Every spot at the tile's own home, so that only the tiles a case moves go anywhere.
    void spotsAtHome() {
        for (int i = 0; i < 27; ++i) {
            for (int j = 0; j < 10; ++j) {
                state.scatterX[std::size_t(i)][std::size_t(j)] = Integer(5 * i + 70);
                state.scatterY[std::size_t(i)][std::size_t(j)] = Integer(5 * j + 50);
            }
        }
    }

    Surface source = syntheticTitle();
    Surface target = markedTarget();
    AnimationState state;
    FixedPanel panel;
};

class ScatterRunTest : public ScattersTest, public ::testing::WithParamInterface<Integer> {};

TEST_P(ScatterRunTest, EveryFrameOfARunMatchesTheReference) {
    const Integer effect = GetParam();
    ReplayableRandom values(effect * 1000 + 11);
    ReplayableRandom replay(effect * 1000 + 11);
    ScriptedRandom random;
    for (int n = 0; n < 540; ++n) {
        random.push(values.next());
    }
    TileValues reference = referenceSetUp(replay, effect);
    const TileValues drawn = reference;
    Surface expected = markedTarget();

    start(effect);
    for (int f = 0; f <= 50; ++f) {
        ASSERT_EQ(state.effectNo, effect);
        runTick(random);
        // Two values a tile, all on the first frame.
        ASSERT_EQ(random.taken(), 540) << "frame " << f;
        if (f == 0) {
            ASSERT_EQ(asTiles(effect == 11 ? state.spinRadius : state.scatterX), drawn.first);
            if (effect != 11) {
                ASSERT_EQ(asTiles(state.scatterY), drawn.second);
            }
        }
        paintScatterFrame(expected, source, effect, reference, f);
        ASSERT_TRUE(
            sameFrame(target, expected, "effect " + std::to_string(effect) + " frame " + std::to_string(f)));
    }
    EXPECT_EQ(state.effectNo, kIdle);
    EXPECT_EQ(state.frameNo, 51);
    if (effect == 11) {
        EXPECT_EQ(asTiles(state.spinAngle), reference.second);
    }
}

INSTANTIATE_TEST_SUITE_P(Scatters, ScatterRunTest, ::testing::Values(Integer(9), Integer(10), Integer(11)),
                         [](const auto& info) { return "Effect" + std::to_string(info.param); });

TEST_F(ScattersTest, BurstStartsWholeAndEndsOnTheSpots) {
    ScriptedRandom random;
    ReplayableRandom values(3);
    for (int n = 0; n < 540; ++n) {
        random.push(values.next());
    }
    start(9);
    runTick(random);
    EXPECT_TRUE(sameFrame(target, wholeTitle(source), "burst frame 0"));
    for (int i = 0; i < 27; ++i) {
        for (int j = 0; j < 10; ++j) {
            const int x = state.scatterX[std::size_t(i)][std::size_t(j)];
            const int y = state.scatterY[std::size_t(i)][std::size_t(j)];
            ASSERT_GE(x, -10);
            ASSERT_LE(x, 289);
            ASSERT_GE(y, -10);
            ASSERT_LE(y, 149);
            EXPECT_EQ(travelPlace(x, y, i, j, 50), (Place{x, y})) << "reference, tile " << i << ", " << j;
            EXPECT_EQ(travelPlace(x, y, i, j, 0), (Place{5 * i + 70, 5 * j + 50}));
        }
    }

    // The gather takes new spots and ends with the title whole.
    ReplayableRandom more(4);
    const TileTable burstSpots = state.scatterX;
    start(10);
    for (int f = 0; f <= 50; ++f) {
        runTick(more);
    }
    EXPECT_NE(state.scatterX, burstSpots);
    // Beyond the stage the gather leaves its trails; inside it the title is whole.
    const Surface home = wholeTitle(source);
    for (int y = 0; y < 150; ++y) {
        for (int x = 0; x < 280; ++x) {
            ASSERT_EQ(target.pixel(x, y), home.pixel(x, y)) << "at (" << x << ", " << y << ")";
        }
    }
}

TEST_F(ScattersTest, SetUpTakesTheWholePartOfEachValue) {
    struct Case {
        double u1;
        double u2;
        int spotX;
        int spotY;
        int radius;
        int angle;
    };
    // The whole part is taken after the 10 is subtracted: just below 1/300 the product is
    // 1 - 2^-53 and the difference rounds to -9 exactly.
    const std::vector<Case> cases{
        {0.0, 0.0, -10, -10, 0, 0},
        {0.5 / 300, 0.5 / 160, -10, -10, 0, 1},
        {std::nextafter(1.0 / 300, 0.0), std::nextafter(1.0 / 160, 0.0), -9, -9, 0, 2},
        {0.5, 0.5, 140, 70, 75, 180},
        {std::nextafter(1.0, 0.0), std::nextafter(1.0, 0.0), 289, 149, 149, 359},
    };
    for (const Case& c : cases) {
        for (const Integer effect : {Integer(9), Integer(11)}) {
            ScriptedRandom random;
            random.push(c.u1);
            random.push(c.u2);
            random.push(0.25, 538);
            start(effect);
            runTick(random);
            if (effect == 9) {
                EXPECT_EQ(state.scatterX[0][0], c.spotX) << "u1 " << c.u1;
                EXPECT_EQ(state.scatterY[0][0], c.spotY) << "u2 " << c.u2;
                EXPECT_EQ(state.scatterX[0][1], 65);
            } else {
                EXPECT_EQ(state.spinRadius[0][0], c.radius) << "u1 " << c.u1;
                EXPECT_EQ(state.spinAngle[0][0], (c.angle + 10) % 360) << "u2 " << c.u2;
                EXPECT_EQ(state.spinRadius[0][1], 37);
            }
        }
    }
}

TEST_F(ScattersTest, ExactHalvesOfTheTravelGoToEven) {
    struct Case {
        Integer effect;
        int spotX;
        int x;
    };
    // On frame 25 tile (0, 0) has gone half of dx: 70.5, 71.5 and 69.5.
    const std::vector<Case> cases{{9, 71, 70},  {9, 73, 72},  {9, 69, 70},
                                  {10, 71, 70}, {10, 73, 72}, {10, 69, 70}};
    for (const Case& c : cases) {
        target = markedTarget();
        spotsAtHome();
        state.scatterX[0][0] = Integer(c.spotX);
        ScriptedRandom none;
        start(c.effect, 25);
        runTick(none);
        EXPECT_EQ(foundAt(target, 0, 0), (Place{c.x, 50})) << "effect " << c.effect << ", spot " << c.spotX;
        EXPECT_EQ(travelPlace(c.spotX, 50, 0, 0, 25), (Place{c.x, 50})) << "reference";
        EXPECT_EQ(none.taken(), 0);
    }
}

TEST_F(ScattersTest, SpiralHalvesOnTheQuarterAngles) {
    struct Case {
        int radius;
        int angle;
        Place place;
    };
    // Frame 25: the reach is half the radius, and on the quarter angles one of cosine and
    // sine is exactly 1 or -1 while the other is zero or nearly so.
    const std::vector<Case> cases{
        {1, 0, {70, 50}},   {3, 0, {72, 50}},   {1, 90, {70, 50}},  {3, 90, {70, 52}},
        {1, 180, {70, 50}}, {3, 180, {68, 50}}, {1, 270, {70, 50}}, {3, 270, {70, 48}},
    };
    for (const Case& c : cases) {
        target = markedTarget();
        setAll(state.spinRadius, 0);
        setAll(state.spinAngle, 0);
        state.spinRadius[0][0] = Integer(c.radius);
        state.spinAngle[0][0] = Integer((c.angle + 350) % 360);
        ScriptedRandom none;
        start(11, 25);
        runTick(none);
        EXPECT_EQ(state.spinAngle[0][0], c.angle);
        EXPECT_EQ(foundAt(target, 0, 0), c.place) << "radius " << c.radius << ", angle " << c.angle;
        EXPECT_EQ(spiralPlace(c.radius, c.angle, 0, 0, 25), c.place) << "reference";
    }
}

TEST_F(ScattersTest, SpiralTurnsTheAngleBeforeTheFirstDrawing) {
    // Tile (0, 0) gets the largest radius and the angle 350, every other tile radius 0.
    ScriptedRandom random;
    random.push(149.5 / 150);
    random.push(350.5 / 360);
    for (int tile = 1; tile < 270; ++tile) {
        random.push(0.0);
        random.push(double(tile % 36) * 10.25 / 360);
    }
    start(11);
    runTick(random);
    EXPECT_EQ(state.spinRadius[0][0], 149);
    EXPECT_EQ(state.spinAngle[0][0], 0);
    // At angle 0 the tile stands the whole radius to the right; at 350 it would be at (217, 24).
    EXPECT_EQ(foundAt(target, 0, 0), (Place{219, 50}));
}

TEST_F(ScattersTest, SpiralTilesWithoutRadiusStayHomeWhileTheirAnglesTurn) {
    ScriptedRandom random;
    std::vector<int> angles;
    for (int tile = 0; tile < 270; ++tile) {
        angles.push_back(tile * 7 % 360);
        random.push(0.0);
        random.push((angles.back() + 0.5) / 360);
    }
    start(11);
    for (int f = 0; f <= 50; ++f) {
        runTick(random);
        ASSERT_TRUE(sameFrame(target, wholeTitle(source), "spiral frame " + std::to_string(f)));
    }
    for (int tile = 0; tile < 270; ++tile) {
        EXPECT_EQ(state.spinAngle[std::size_t(tile / 10)][std::size_t(tile % 10)],
                  (angles[std::size_t(tile)] + 510) % 360);
    }
}

TEST_F(ScattersTest, TilesBeyondTheStageStayAfterTheEffect) {
    // Tile (26, 9) flies to the farthest spot, (289, 149); every other tile to (-10, -10).
    ScriptedRandom random;
    random.push(0.0, 538);
    random.push(std::nextafter(1.0, 0.0), 2);
    start(9);
    for (int f = 0; f <= 50; ++f) {
        runTick(random);
    }
    EXPECT_EQ(state.scatterX[26][9], 289);
    EXPECT_EQ(state.scatterY[26][9], 149);
    EXPECT_EQ(state.scatterX[0][0], -10);
    EXPECT_EQ(target.pixel(289, 149), titlePixel(130, 45));

    // The next run clears only the stage: the tile's pixels beyond it stay.
    ScriptedRandom none;
    start(6);
    runTick(none);
    for (int y = 149; y < 154; ++y) {
        for (int x = 289; x < 294; ++x) {
            EXPECT_EQ(target.pixel(x, y), titlePixel(130 + x - 289, 45 + y - 149))
                << "at (" << x << ", " << y << ")";
        }
    }
}

}  // namespace
}  // namespace velmira::test
