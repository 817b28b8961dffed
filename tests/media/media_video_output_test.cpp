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

// A JPEG frame is decoded at the fewest eighths of its size that still leave it no smaller
// than it shows, so the scaler after the decoder only reduces.
TEST(VideoOutput, JpegFramesAreDecodedAtTheFewestEighthsThatStillFill) {
    struct Case {
        QSize frame;
        int parN, parD;
        QSize bounds;
        int eighths;
    };
    const QSize area(317, 261);
    const Case cases[] = {
        // shown 317 x 238: a half is 320 x 240, three eighths 240 x 180 too small
        {{640, 480}, 1, 1, area, 4},
        // shown 317 x 178: a quarter is 320 x 180
        {{1280, 720}, 1, 1, area, 2},
        // a side decoded at m eighths is rounded up: 633 / 2 = 316.5 makes 317
        {{633, 475}, 1, 1, area, 4},
        {{634, 476}, 1, 1, area, 4},
        // seven eighths of 330 x 248 is 289 x 217, short of 317 x 238
        {{330, 248}, 1, 1, area, 8},
        // a frame shown larger than it is stays whole
        {{160, 120}, 1, 1, area, 8},
        // an eighth is the least: 5120 x 3840 still decodes at 640 x 480
        {{2560, 1920}, 1, 1, area, 1},
        {{5120, 3840}, 1, 1, area, 1},
        // PAL with wide pixels shows at 317 x 238: a half is 360 x 288, three eighths 270 wide
        {{720, 576}, 16, 15, area, 4},
        // nothing known of where it shows: whole
        {{640, 480}, 1, 1, QSize(), 8},
    };
    for (const Case& c : cases) {
        const QSize shown = gst::shownFrameSize(c.frame, c.parN, c.parD, c.bounds);
        EXPECT_EQ(gst::decodeEighths(c.frame, shown), c.eighths)
            << c.frame.width() << "x" << c.frame.height() << " shown " << shown.width() << "x"
            << shown.height();
    }
    EXPECT_EQ(gst::decodeEighths(QSize(640, 480), QSize()), 8);
}

}  // namespace
}  // namespace velmira::test
