// A surface keeps the rectangle written since the last look, so that a refresh shows only
// what changed: the roll's ticks change the stage and nothing else.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "animation/Driver.h"
#include "animation/Raster.h"
#include "base/Surface.h"
#include "resources/Artwork.h"

namespace velmira {
namespace {

SurfaceArea area(int x, int y, int width, int height) {
    return SurfaceArea{x, y, width, height};
}

void expectArea(const SurfaceArea& got, const SurfaceArea& expected, const char* what) {
    EXPECT_EQ(got, expected) << what << ": got " << got.x << "," << got.y << " " << got.width << "x"
                             << got.height;
}

TEST(ChangedArea, GrowsWithEveryWriteAndEmptiesWhenTaken) {
    Surface target(317, 261);
    // A new surface has never been shown: all of it is new.
    expectArea(target.takeChangedArea(), area(0, 0, 317, 261), "new surface");
    expectArea(target.takeChangedArea(), area(0, 0, 0, 0), "taken twice");

    const Surface source(140, 52, pixelFromRgb(1, 2, 3));
    target.fill(pixelFromRgb(9, 9, 9));
    expectArea(target.takeChangedArea(), area(0, 0, 317, 261), "grey fill");
    struct Case {
        const char* what;
        void (*write)(Surface&, const Surface&);
        SurfaceArea expected;
    };
    const Case cases[] = {
        {"stage clear", [](Surface& t, const Surface&) { clearStage(t); }, area(0, 0, 280, 150)},
        // A clear writes all of the stage again, whatever the last one wrote.
        {"stage clear of a cleared stage", [](Surface& t, const Surface&) { clearStage(t); },
         area(0, 0, 280, 150)},
        {"stage clear and a pixel outside the stage",
         [](Surface& t, const Surface&) {
             t.setPixel(300, 200, pixelFromRgb(255, 255, 255));
             clearStage(t);
         },
         area(0, 0, 301, 201)},
        {"a fill of the stage's rows past the stage",
         [](Surface& t, const Surface&) { t.fillRect(0, 0, 317, 150, kBlack); }, area(0, 0, 317, 150)},
        {"block copy inside", [](Surface& t, const Surface& s) { blockCopy(t, 90, 99, 140, 1, s, 0, 49); },
         area(90, 99, 140, 1)},
        {"block copy clipped at the top left",
         [](Surface& t, const Surface& s) { blockCopy(t, -10, -5, 140, 52, s, 0, 0); }, area(0, 0, 130, 47)},
        {"block copy clipped by the source",
         [](Surface& t, const Surface& s) { blockCopy(t, 300, 250, 140, 52, s, 130, 0); },
         area(300, 250, 10, 11)},
        {"stretch copy clipped at the bottom right",
         [](Surface& t, const Surface& s) { stretchCopy(t, 200, 200, 280, 100, s, 0, 0, 140, 50); },
         area(200, 200, 117, 61)},
        {"copy wholly outside", [](Surface& t, const Surface& s) { blockCopy(t, 400, 0, 140, 52, s, 0, 0); },
         area(0, 0, 0, 0)},
        {"copy of zero width", [](Surface& t, const Surface& s) { blockCopy(t, 10, 10, 0, 5, s, 0, 0); },
         area(0, 0, 0, 0)},
        {"one pixel", [](Surface& t, const Surface&) { t.setPixel(316, 260, kBlack); }, area(316, 260, 1, 1)},
        {"whole fill", [](Surface& t, const Surface&) { t.fill(kBlack); }, area(0, 0, 317, 261)},
    };
    for (const Case& c : cases) {
        c.write(target, source);
        expectArea(target.takeChangedArea(), c.expected, c.what);
    }

    // Two writes: the smallest rectangle holding both.
    blockCopy(target, 10, 20, 5, 5, source, 0, 0);
    target.fillRect(100, 2, 3, 4, pixelFromRgb(255, 255, 255));
    expectArea(target.takeChangedArea(), area(10, 2, 93, 23), "two writes");
}

// The rectangle around every pixel that differs between two surfaces of one size.
SurfaceArea differing(const Surface& a, const Surface& b) {
    int left = a.width();
    int top = a.height();
    int right = -1;
    int bottom = -1;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    return right < 0 ? area(0, 0, 0, 0) : area(left, top, right - left + 1, bottom - top + 1);
}

bool holds(const SurfaceArea& outer, const SurfaceArea& inner) {
    return inner.width == 0 ||
           (inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
            inner.y + inner.height <= outer.y + outer.height);
}

TEST(ChangedArea, EveryRollTickNotesWhatItChangesWithinTheTitlesPlace) {
    const Surface& source = titleBitmap();
    Surface target(317, 261);
    target.takeChangedArea();
    AnimationState state;
    state.effectNo = 2;
    state.frameNo = 0;
    FixedPanel panel;
    SeededRandom random(1);
    for (int frame = 0; frame < 50; ++frame) {
        SCOPED_TRACE(frame);
        const Surface before = target;
        ASSERT_EQ(tick(state, source, target, panel, random), TickResult::Drew);
        const SurfaceArea changed = target.takeChangedArea();
        // Every pixel the tick changed is in the area, which is the stage the tick clears
        // and nothing beyond it.
        EXPECT_TRUE(holds(changed, differing(before, target)));
        expectArea(changed, area(0, 0, 280, 150), "roll frame");
    }
    // Idle ticks write nothing.
    ASSERT_EQ(tick(state, source, target, panel, random), TickResult::Idle);
    expectArea(target.takeChangedArea(), area(0, 0, 0, 0), "idle tick");
}

}  // namespace
}  // namespace velmira
