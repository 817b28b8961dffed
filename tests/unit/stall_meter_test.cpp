// The stall meter counts the time a thread was blocked or busy, and leaves out the time it
// was ready to run but had no processor: the window thread of a test on a busy machine.

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "tests/support/Stall.h"

namespace velmira::test {
namespace {

using namespace std::chrono_literals;

void keepToProcessor(int processor) {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(processor, &set);
    ASSERT_EQ(pthread_setaffinity_np(pthread_self(), sizeof set, &set), 0);
}

TEST(StallMeter, CountsATimeTheThreadWasBlocked) {
    StallMeter meter;
    meter.start();
    for (int i = 0; i < 5; ++i) {
        std::this_thread::sleep_for(5ms);
        meter.tick();
    }
    std::this_thread::sleep_for(400ms);
    meter.tick();
    EXPECT_GE(meter.longestMs(), 400);
    EXPECT_GE(meter.longestWallMs(), 400);
}

// The watched thread shares one processor with a thread that never yields, at the lowest
// priority there is, so it spends most of that time ready in the run queue.
TEST(StallMeter, LeavesOutTheTimeTheThreadWaitedForAProcessor) {
    ASSERT_GE(runQueueWaitNanoseconds(), 0) << "the kernel keeps no schedstat for threads";
    const int processor = sched_getcpu();
    ASSERT_GE(processor, 0);
    std::atomic<bool> spinning{true};
    std::atomic<bool> started{false};
    StallMeter meter;
    std::thread watched([&] {
        keepToProcessor(processor);
        const sched_param lowest{};
        ASSERT_EQ(pthread_setschedparam(pthread_self(), SCHED_IDLE, &lowest), 0);
        while (!started) {
            std::this_thread::sleep_for(1ms);
        }
        meter.start();
        while (spinning) {
            std::this_thread::sleep_for(5ms);
            meter.tick();
        }
    });
    std::thread spinner([&] {
        keepToProcessor(processor);
        started = true;
        const auto until = std::chrono::steady_clock::now() + 1500ms;
        while (std::chrono::steady_clock::now() < until) {
        }
        spinning = false;
    });
    spinner.join();
    watched.join();
    ASSERT_GE(meter.longestWallMs(), 100) << "the watched thread was never kept from its processor";
    EXPECT_LT(meter.longestMs(), 50) << "a gap of " << meter.longestWallMs() << " ms on the wall";
}

}  // namespace
}  // namespace velmira::test
