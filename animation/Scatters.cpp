#include <array>
#include <cmath>

#include "animation/Effects.h"
#include "animation/Raster.h"
#include "animation/RunGuard.h"
#include "base/Numeric.h"

// The scatters cut the title into 27 x 10 tiles of 5 x 5 pixels and move each on a path of
// its own, drawn afresh every frame in the same order (column outer, row inner).
namespace velmira {

namespace {

constexpr Long kTileSize = 5;
constexpr Long kLastFrame = 50;
constexpr int kFullTurn = 360;

// Sine and cosine of every whole degree, taken by the same functions the spiral would call:
// the values are the ones it would compute itself, at a fraction of the cost.
struct DegreeTable {
    std::array<double, kFullTurn> cosine{};
    std::array<double, kFullTurn> sine{};
    DegreeTable() {
        for (int a = 0; a < kFullTurn; ++a) {
            cosine[std::size_t(a)] = std::cos(degreesToRadians(a));
            sine[std::size_t(a)] = std::sin(degreesToRadians(a));
        }
    }
};

const DegreeTable& degreeTable() {
    static const DegreeTable table;
    return table;
}

Long homeX(Long i) {
    return kTileSize * i + kHomeX;
}
Long homeY(Long j) {
    return kTileSize * j + kHomeY;
}

void copyTile(FrameContext& context, Long i, Long j, Long x, Long y) {
    blockCopy(context.target, x, y, kTileSize, kTileSize, context.source, kTileSize * i, kTileSize * j);
}

// For each tile two values, the first for x (or the radius), the second for y (or the angle).
template <typename First, typename Second>
void setUpTiles(FrameContext& context, TileTable& first, TileTable& second, First makeFirst,
                Second makeSecond) {
    for (std::size_t i = 0; i < kScatterColumns; ++i) {
        for (std::size_t j = 0; j < kScatterRows; ++j) {
            const double u1 = context.random.next();
            first[i][j] = Integer(Long(makeFirst(u1)));
            const double u2 = context.random.next();
            second[i][j] = Integer(Long(makeSecond(u2)));
        }
    }
}

void setUpSpots(FrameContext& context) {
    setUpTiles(
        context, context.state.scatterX, context.state.scatterY,
        [](double u) { return wholePart(u * 300 - 10); }, [](double u) { return wholePart(u * 160 - 10); });
}

// Draws every tile the given share of the way (travelled / 50) from its home to its spot.
void drawTravel(FrameContext& context, Long travelled) {
    const AnimationState& state = context.state;
    for (Long i = 0; i < kScatterColumns; ++i) {
        for (Long j = 0; j < kScatterRows; ++j) {
            const Long dx =
                Long(Integer(state.scatterX[std::size_t(i)][std::size_t(j)] - kHomeX)) - kTileSize * i;
            const Long dy =
                Long(Integer(state.scatterY[std::size_t(i)][std::size_t(j)] - kHomeY)) - kTileSize * j;
            const Long y = toLong(double(dy * travelled) / 50 + homeY(j));
            const Long x = toLong(double(dx * travelled) / 50 + homeX(i));
            copyTile(context, i, j, x, y);
        }
    }
}

void cosineAndSine(const DegreeTable& table, Integer angle, double& c, double& s) {
    if (angle >= 0 && angle < kFullTurn) {
        c = table.cosine[std::size_t(angle)];
        s = table.sine[std::size_t(angle)];
        return;
    }
    c = std::cos(degreesToRadians(angle));
    s = std::sin(degreesToRadians(angle));
}

}  // namespace

void drawBurst(FrameContext& context) {
    if (endIfOutsideRun(context.state, Effect::Burst)) {
        return;
    }
    const Long f = context.state.frameNo;
    if (f == 0) {
        setUpSpots(context);
    }
    drawTravel(context, f);
    applyEndRule(context.state, Effect::Burst);
}

void drawGather(FrameContext& context) {
    if (endIfOutsideRun(context.state, Effect::Gather)) {
        return;
    }
    const Long f = context.state.frameNo;
    if (f == 0) {
        setUpSpots(context);
    }
    drawTravel(context, kLastFrame - f);
    applyEndRule(context.state, Effect::Gather);
}

void drawSpiral(FrameContext& context) {
    if (endIfOutsideRun(context.state, Effect::Spiral)) {
        return;
    }
    AnimationState& state = context.state;
    const Long f = state.frameNo;
    if (f == 0) {
        setUpTiles(
            context, state.spinRadius, state.spinAngle, [](double u) { return wholePart(u * 150); },
            [](double u) { return wholePart(u * 360); });
    }
    const DegreeTable& table = degreeTable();
    for (Long i = 0; i < kScatterColumns; ++i) {
        for (Long j = 0; j < kScatterRows; ++j) {
            Integer& stored = state.spinAngle[std::size_t(i)][std::size_t(j)];
            // The angle moves on before the tile is drawn, on the first frame as well.
            Integer angle = Integer(stored + 10);
            if (angle >= kFullTurn) {
                angle = Integer(angle - kFullTurn);
            }
            stored = angle;
            double c = 0;
            double s = 0;
            cosineAndSine(table, angle, c, s);
            const Long k = Long(state.spinRadius[std::size_t(i)][std::size_t(j)]) * (kLastFrame - f);
            const double reach = double(k) / 50;
            const Long y = toLong(reach * s + homeY(j));
            const Long x = toLong(reach * c + homeX(i));
            copyTile(context, i, j, x, y);
        }
    }
    applyEndRule(context.state, Effect::Spiral);
}

}  // namespace velmira
