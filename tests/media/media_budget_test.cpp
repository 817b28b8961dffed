// The video budget as the player meets it: a decoder's frames stay within the frame pool's
// budget, the film refused when even one thread does not fit, and its memory goes back when it
// closes.

#include <gst/gst.h>
#include <gtest/gtest.h>
#include <malloc.h>

#include <fstream>
#include <string>

#include "base/Messages.h"
#include "media/EngineFactory.h"
#include "media/gst/GstHandles.h"
#include "tests/media/gst_encode.h"
#include "tests/media/media_fixtures.h"
#include "tests/support/ProcessMemory.h"
#include "tests/support/Sanitized.h"

namespace velmira::test {
namespace {

// A film of 8192 x 8192 H.264 with 16 reference frames: refused with the limit named, and
// nothing of it decoded.
TEST(FramePool, AnEightThousandSquareFilmIsRefusedWithTheLimit) {
    TempFolder folder;
    ASSERT_TRUE(startMedia(nullptr));
    if (!gst::Element(gst::adopt(gst_element_factory_make("x264enc", nullptr)))) {
        GTEST_SKIP() << "no H.264 encoder";
    }
    ASSERT_EQ(encode("videotestsrc pattern=black num-buffers=3 ! "
                     "video/x-raw,format=I420,width=8192,height=8192,framerate=5/1 ! "
                     "x264enc speed-preset=ultrafast ref=16 ! h264parse ! qtmux ! filesink location=" +
                     folder.file("huge.mov")),
              "");
    MediaPane pane(folder.qpath());
    pane.play(QStringLiteral("huge.mov"));
    const QString expected =
        QStringLiteral("再生できません: \u2068") + folder.qpath() +
        QStringLiteral("/huge.mov\u2069（映像の復号に要るメモリが上限（1000 MiB）を超えています）");
    EXPECT_TRUE(pane.waitForStatus(QStringLiteral("上限"))) << pane.player->statusText().toStdString();
    EXPECT_EQ(pane.player->statusText(), expected);
    EXPECT_FALSE(pane.player->deviceOpen());
}

// A film of 4096 x 4096 H.264 fits with one decoding thread: it plays to its end within 1.2 GB,
// and once it closes the memory it took goes back to the system.
TEST(FramePool, ALargeFilmPlaysWithinTheBudgetAndItsMemoryGoesBackWhenItCloses) {
    TempFolder folder;
    ASSERT_TRUE(startMedia(nullptr));
    if (!gst::Element(gst::adopt(gst_element_factory_make("x264enc", nullptr)))) {
        GTEST_SKIP() << "no H.264 encoder";
    }
    ASSERT_EQ(encode("videotestsrc pattern=ball num-buffers=20 ! "
                     "video/x-raw,format=I420,width=4096,height=4096,framerate=10/1 ! "
                     "x264enc speed-preset=ultrafast ref=16 ! h264parse ! qtmux ! filesink location=" +
                     folder.file("large.mov")),
              "");
    ASSERT_EQ(
        encode("videotestsrc num-buffers=10 ! video/x-raw,format=I420,width=160,height=120,framerate=10/1 ! "
               "x264enc speed-preset=ultrafast ! h264parse ! qtmux ! filesink location=" +
               folder.file("small.mov")),
        "");
    MediaPane pane(folder.qpath());
    // The level before the film: the engine has played a small film of the same kind, its
    // libraries are loaded, and the encoder's memory has gone back.
    pane.play(QStringLiteral("small.mov"));
    ASSERT_TRUE(pane.waitForEnd());
    pane.player->setDispatchProperty(DispatchId::Command, QStringLiteral("close"));
    ASSERT_TRUE(waitForMediaTeardowns(kWaitMs));
    malloc_trim(0);
    const long before = residentKilobytes();
    // The peak counts from here.
    std::ofstream("/proc/self/clear_refs") << "5";

    pane.play(QStringLiteral("large.mov"));
    ASSERT_TRUE(pane.waitForEnd()) << pane.player->statusText().toStdString();
    // A sanitizer's shadow memory and quarantine of freed memory are no part of the film's
    // budget: there the film only has to play to its end and close.
    if (!kSanitized) {
        EXPECT_LT(statusKilobytes("/proc/self/status", "VmHWM"), 1200L * 1000 * 1000 / 1024);
    }
    pane.player->setDispatchProperty(DispatchId::Command, QStringLiteral("close"));
    ASSERT_TRUE(waitForMediaTeardowns(kWaitMs));
    if (!kSanitized) {
        EXPECT_LE(residentKilobytes(), before * 6 / 5) << "before the film: " << before << " kB";
    }
}

}  // namespace
}  // namespace velmira::test
