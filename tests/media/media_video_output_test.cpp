// The size a video shows at in the display area when the player draws it into the window
// itself: the frame's display aspect ratio kept (pixel aspect ratio included), as large as
// fits, rounded to the nearest pixel; nothing for a frame past the budget.

#include <gst/gst.h>
#include <gtest/gtest.h>

#include "media/gst/FrameScale.h"
#include "media/gst/GstHandles.h"
#include "media/gst/Runtime.h"
#include "media/gst/VideoOutput.h"

namespace velmira::test {
namespace {

TEST(VideoOutput, ShownSizeKeepsTheDisplayAspectAndFillsTheArea) {
    QString reason;
    ASSERT_TRUE(gst::initialise(&reason)) << reason.toStdString();
    struct Case {
        const char* caps;
        QSize bounds;
        QSize shown;
    };
    // The display area is 317 x 261 inside its frame.
    const QSize area(317, 261);
    const Case cases[] = {
        // 4:3: 317 wide, 317 * 3 / 4 = 237.75 high
        {"width=640,height=480", area, {317, 238}},
        // 16:9: 317 * 9 / 16 = 178.3
        {"width=1280,height=720", area, {317, 178}},
        // a small frame is enlarged to fill the area, as a large one is reduced
        {"width=160,height=120", area, {317, 238}},
        // PAL with wide pixels: 720 * 16 / 15 = 768 shown wide, so 4:3 again
        {"width=720,height=576,pixel-aspect-ratio=16/15", area, {317, 238}},
        // tall: the height fills, 261 / 10 = 26.1 wide
        {"width=100,height=1000", area, {26, 261}},
        {"width=1,height=1", area, {261, 261}},
        // the frame budget's edge, and one past it
        {"width=8192,height=8192", area, {261, 261}},
        {"width=8193,height=480", area, {}},
        {"width=640,height=8193", area, {}},
        // without bounds the frame keeps its own shown size
        {"width=720,height=576,pixel-aspect-ratio=16/15", QSize(), {768, 576}},
    };
    for (const Case& c : cases) {
        const gst::Caps caps(
            gst_caps_from_string((std::string("video/x-raw,format=I420,framerate=30/1,") + c.caps).c_str()));
        ASSERT_TRUE(caps) << c.caps;
        EXPECT_EQ(gst::VideoOutput::shownSize(caps.get(), c.bounds), c.shown) << c.caps;
    }
    const gst::Caps sound(gst_caps_from_string("audio/x-raw,format=S16LE,rate=44100,channels=2"));
    EXPECT_TRUE(gst::VideoOutput::shownSize(sound.get(), area).isEmpty());
}

}  // namespace
}  // namespace velmira::test
