// The decoders a pipeline makes for itself: a video decoder runs no more threads than the
// cores the program may use (each frame thread holds frames of its own and delays the first
// one), and the decoder bin takes a type already known for certain.

#include <gst/gst.h>
#include <gtest/gtest.h>
#include <sched.h>

#include "media/gst/DecoderSetup.h"
#include "media/gst/GstHandles.h"
#include "media/gst/Runtime.h"

namespace velmira::test {
namespace {

using gst::adopt;
using gst::Element;

class DecoderSetup : public ::testing::Test {
protected:
    void SetUp() override {
        QString reason;
        ASSERT_TRUE(gst::initialise(&reason)) << reason.toStdString();
        ASSERT_EQ(sched_getaffinity(0, sizeof saved_, &saved_), 0);
    }
    void TearDown() override { sched_setaffinity(0, sizeof saved_, &saved_); }

    // Runs on the first count of the cores the test may use (this thread only, which is the
    // one that adds the elements).
    bool useCores(int count) const {
        cpu_set_t cores;
        CPU_ZERO(&cores);
        for (int core = 0, taken = 0; core < CPU_SETSIZE && taken < count; ++core) {
            if (CPU_ISSET(core, &saved_)) {
                CPU_SET(core, &cores);
                ++taken;
            }
        }
        return sched_setaffinity(0, sizeof cores, &cores) == 0;
    }

    // The threads a video decoder gets once it is added deep inside the pipeline.
    static int threadsGiven(GstElement* pipeline) {
        GstElement* inner = gst_bin_new(nullptr);
        gst_bin_add(GST_BIN(pipeline), inner);
        GstElement* decoder = gst_element_factory_make("avdec_h264", nullptr);
        if (!decoder) {
            return -1;
        }
        gst_bin_add(GST_BIN(inner), decoder);
        int threads = -1;
        g_object_get(decoder, "max-threads", &threads, nullptr);
        return threads;
    }

    cpu_set_t saved_{};
};

TEST_F(DecoderSetup, AVideoDecoderRunsAThreadACoreItMayUseAndEightAtMost) {
    const int cores = CPU_COUNT(&saved_);
    if (cores < 2 || !gst::Element(gst_element_factory_make("avdec_h264", nullptr))) {
        GTEST_SKIP() << "needs two cores and the H.264 decoder";
    }
    struct Case {
        int cores;
        int threads;
    };
    const Case cases[] = {{1, 1}, {2, 2}, {cores, cores < 8 ? cores : 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cores);
        ASSERT_TRUE(useCores(c.cores));
        Element pipeline = adopt(gst_pipeline_new(nullptr));
        gst::setUpDecoders(pipeline.get(), nullptr);
        EXPECT_EQ(threadsGiven(pipeline.get()), c.threads);
    }
}

TEST_F(DecoderSetup, TheDecoderBinTakesAKnownTypeAndFindsAnUnknownOne) {
    const gst::Caps wav(gst_caps_from_string("audio/x-wav"));
    for (const GstCaps* known :
         {static_cast<const GstCaps*>(wav.get()), static_cast<const GstCaps*>(nullptr)}) {
        Element pipeline = adopt(gst_pipeline_new(nullptr));
        gst::setUpDecoders(pipeline.get(), known);
        GstElement* decoders = gst_element_factory_make("decodebin", nullptr);
        ASSERT_TRUE(decoders);
        gst_bin_add(GST_BIN(pipeline.get()), decoders);
        GstCaps* taken = nullptr;
        g_object_get(decoders, "sink-caps", &taken, nullptr);
        const gst::Caps owned(taken);
        if (known) {
            ASSERT_TRUE(taken);
            EXPECT_TRUE(gst_caps_is_equal(taken, known));
        } else {
            EXPECT_FALSE(taken);
        }
    }
}

}  // namespace
}  // namespace velmira::test
