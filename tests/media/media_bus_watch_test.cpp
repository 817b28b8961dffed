// The bus watch hands the engine every message waiting on a pipeline's bus in one turn of
// the window's event loop: a playbin posts the state change of each element inside it before
// its own, and the engine's "playing" must not wait a turn for each of them. The same cases
// run again on the toolkit's own event loop, without GLib's (QT_NO_GLIB=1).

#include <gst/gst.h>
#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QTest>
#include <memory>
#include <vector>

#include "media/gst/BusWatch.h"
#include "media/gst/Runtime.h"

namespace velmira::test {
namespace {

using gst::Bus;
using gst::BusWatch;

class BusWatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        QString reason;
        ASSERT_TRUE(gst::initialise(&reason)) << reason.toStdString();
        bus_.reset(gst_bus_new());
    }

    void post(int first, int count) {
        for (int number = first; number < first + count; ++number) {
            gst_bus_post(bus_.get(),
                         gst_message_new_application(
                             nullptr, gst_structure_new("n", "number", G_TYPE_INT, number, nullptr)));
        }
    }

    static int numberOf(GstMessage* message) {
        int number = -1;
        gst_structure_get_int(gst_message_get_structure(message), "number", &number);
        return number;
    }

    // Turns of the event loop until the first message is handled; the seen list as it is
    // right after that turn.
    std::vector<int> afterFirstTurn(const std::vector<int>& seen) {
        for (int turn = 0; turn < 500 && seen.empty(); ++turn) {
            QCoreApplication::processEvents();
            if (seen.empty()) {
                QTest::qSleep(2);
            }
        }
        return seen;
    }

    Bus bus_;
};

TEST_F(BusWatchTest, TheEventLoopIsTheOneTheEnvironmentAsksFor) {
    const bool glib = QAbstractEventDispatcher::instance()->inherits("QEventDispatcherGlib");
    EXPECT_EQ(glib, !qEnvironmentVariableIsSet("QT_NO_GLIB"));
}

TEST_F(BusWatchTest, AWaitingBurstIsHandledInOneTurnAndInOrder) {
    std::vector<int> seen;
    BusWatch watch(bus_.get(), [&](GstMessage* message) { seen.push_back(numberOf(message)); });
    post(0, 60);
    const std::vector<int> first = afterFirstTurn(seen);
    ASSERT_EQ(first.size(), 60u);
    for (int number = 0; number < 60; ++number) {
        EXPECT_EQ(first[number], number);
    }
    // What comes later is handled too, after what came before.
    post(60, 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.size() == 63; }, 2000)) << seen.size();
    EXPECT_EQ(seen[60], 60);
    EXPECT_EQ(seen[62], 62);
}

TEST_F(BusWatchTest, AFloodLargerThanATurnAllArrivesInOrder) {
    std::vector<int> seen;
    BusWatch watch(bus_.get(), [&](GstMessage* message) { seen.push_back(numberOf(message)); });
    post(0, 1000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.size() >= 1000; }, 5000)) << seen.size();
    ASSERT_EQ(seen.size(), 1000u);
    for (int number = 0; number < 1000; ++number) {
        ASSERT_EQ(seen[number], number);
    }
}

TEST_F(BusWatchTest, AHandlerThatDestroysTheWatchGetsNothingMore) {
    std::vector<int> seen;
    std::unique_ptr<BusWatch> watch;
    watch = std::make_unique<BusWatch>(bus_.get(), [&](GstMessage* message) {
        seen.push_back(numberOf(message));
        if (seen.size() == 3) {
            watch.reset();
        }
    });
    post(0, 10);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !watch; }, 2000));
    QTest::qWait(50);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));
    // The rest stays on the bus for whoever watches it next.
    gst::Message next(gst_bus_pop(bus_.get()));
    ASSERT_TRUE(next);
    EXPECT_EQ(numberOf(next.get()), 3);
}

}  // namespace
}  // namespace velmira::test
