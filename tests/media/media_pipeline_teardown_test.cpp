// A pipeline is torn down on its own thread. GStreamer's bins sometimes refuse the way
// down while their streaming threads are still busy (a demuxer that has just failed); the
// pipeline must still end in NULL before it is freed, and one that never goes down must be
// left alone rather than freed while it runs.

#include <gst/gst.h>
#include <gtest/gtest.h>

#include <atomic>

#include "media/gst/GstHandles.h"
#include "media/gst/PipelineThread.h"
#include "media/gst/Runtime.h"

namespace velmira::test {
namespace {

// How many more times the element refuses to leave PAUSED; below zero, always.
std::atomic<int> refusalsLeft{0};

struct Stubborn {
    GstElement parent;
};
struct StubbornClass {
    GstElementClass parent;
};

GstElementClass* stubbornParent = nullptr;

GstStateChangeReturn stubbornChange(GstElement* element, GstStateChange transition) {
    if (transition == GST_STATE_CHANGE_PAUSED_TO_READY) {
        const int left = refusalsLeft.load();
        if (left < 0) {
            return GST_STATE_CHANGE_FAILURE;
        }
        if (left > 0) {
            refusalsLeft.store(left - 1);
            return GST_STATE_CHANGE_FAILURE;
        }
    }
    return stubbornParent->change_state(element, transition);
}

void stubbornClassInit(gpointer klass, gpointer) {
    stubbornParent = GST_ELEMENT_CLASS(g_type_class_peek_parent(klass));
    GST_ELEMENT_CLASS(klass)->change_state = &stubbornChange;
}

GType stubbornType() {
    static const GType type =
        g_type_register_static_simple(GST_TYPE_ELEMENT, "VelmiraTestStubborn", sizeof(StubbornClass),
                                      &stubbornClassInit, sizeof(Stubborn), nullptr, GTypeFlags(0));
    return type;
}

struct Disposal {
    std::atomic<bool> disposed{false};
    std::atomic<int> stateThen{-1};
    GstElement* pipeline = nullptr;
};

void noteDisposal(gpointer data, GObject*) {
    auto* disposal = static_cast<Disposal*>(data);
    disposal->stateThen = GST_STATE(disposal->pipeline);
    disposal->disposed = true;
}

struct Case {
    const char* name;
    int refusals;
    bool freed;
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class Teardown : public ::testing::TestWithParam<Case> {};

TEST_P(Teardown, APipelineIsFreedOnlyInNull) {
    QString reason;
    ASSERT_TRUE(gst::initialise(&reason)) << reason.toStdString();
    const Case& c = GetParam();
    refusalsLeft = c.refusals;
    GstElement* pipeline = gst_pipeline_new(nullptr);
    gst_object_ref_sink(pipeline);
    gst_bin_add(GST_BIN(pipeline), GST_ELEMENT(g_object_new(stubbornType(), nullptr)));
    Disposal disposal;
    disposal.pipeline = pipeline;
    g_object_weak_ref(G_OBJECT(pipeline), &noteDisposal, &disposal);
    {
        gst::PipelineThread thread(pipeline, -1);
        gst_object_unref(pipeline);
        thread.requestState(GST_STATE_PAUSED);
        GstState state = GST_STATE_VOID_PENDING;
        for (int i = 0; i < 500 && state != GST_STATE_PAUSED; ++i) {
            g_usleep(2000);
            state = GST_STATE(pipeline);
        }
        ASSERT_EQ(state, GST_STATE_PAUSED);
    }
    ASSERT_TRUE(gst::PipelineThread::waitForTeardowns(10000));
    EXPECT_EQ(disposal.disposed.load(), c.freed);
    if (c.freed) {
        EXPECT_EQ(disposal.stateThen.load(), int(GST_STATE_NULL));
    } else {
        // Left as it is: still referenced and still in PAUSED, never freed under its threads.
        EXPECT_EQ(GST_STATE(pipeline), GST_STATE_PAUSED);
        g_object_weak_unref(G_OBJECT(pipeline), &noteDisposal, &disposal);
    }
}

INSTANTIATE_TEST_SUITE_P(Media, Teardown,
                         ::testing::Values(Case{"goes_down_at_once", 0, true},
                                           Case{"refuses_twice_then_goes_down", 2, true},
                                           Case{"never_goes_down", -1, false}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace velmira::test
