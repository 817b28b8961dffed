// A bounded effect entered with a frame counter outside its run (only state set directly
// can do that) draws nothing and goes idle, whatever the counter holds.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "tests/unit/effects_reference.h"

namespace velmira::test {
namespace {

TEST(EffectsBoundsTest, CounterOutsideTheRunEndsTheEffectWithoutDrawing) {
    const Surface source = syntheticTitle();
    FixedPanel panel;
    // effect, the frameNo at which its run ends
    const std::pair<Integer, Long> limits[] = {{3, 212}, {4, 80}, {5, 50},  {6, 25}, {7, 50},
                                               {8, 70},  {9, 51}, {10, 51}, {11, 51}};
    for (const auto& [effect, limit] : limits) {
        for (const Long frame :
             {std::numeric_limits<Long>::min(), Long(-1), limit, std::numeric_limits<Long>::max()}) {
            Surface target = markedTarget();
            AnimationState state;
            state.effectNo = effect;
            state.frameNo = frame;
            ScriptedRandom none;
            tick(state, source, target, panel, none);
            const std::string context =
                "effect " + std::to_string(effect) + ", counter " + std::to_string(frame);
            EXPECT_TRUE(sameFrame(target, markedTarget(), context));
            EXPECT_EQ(state.effectNo, kIdle) << context;
            EXPECT_EQ(state.frameNo, frame) << context;
            EXPECT_EQ(none.taken(), 0) << context;
        }
    }
}

TEST(EffectsBoundsTest, EndlessWavesTakeTheLowestCounter) {
    const Surface source = syntheticTitle();
    FixedPanel panel;
    ScriptedRandom none;
    for (Integer effect : {Integer(0), Integer(1)}) {
        Surface target = markedTarget();
        AnimationState state;
        state.effectNo = effect;
        state.frameNo = std::numeric_limits<Long>::min();
        tick(state, source, target, panel, none);
        EXPECT_EQ(state.frameNo, std::numeric_limits<Long>::min() + 5);
        EXPECT_FALSE(sameFrame(target, markedTarget(), "drawn"));
    }
}

}  // namespace
}  // namespace velmira::test
