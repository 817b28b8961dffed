// The stall meter counts the time a thread was blocked or busy, and leaves out the time it
// was ready to run but had no processor: the window thread of a test on a busy machine.

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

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

// Gaps between ticks as the clock and the kernel's run-queue wait read them, in ms.
TEST(StallMeter, LeavesOutTheTimeTheThreadWaitedForAProcessor) {
    struct Reading {
        std::int64_t atMs;
        std::int64_t queuedMs;  // -1: the kernel does not say
    };
    struct Case {
        const char* what;
        std::vector<Reading> readings;
        std::int64_t stallMs;
        std::int64_t wallMs;
    };
    const Case cases[] = {
        {"ticks on time", {{0, 0}, {5, 0}, {10, 1}, {15, 1}}, 5, 5},
        {"300 ms late, 290 of them ready without a processor",
         {{0, 7}, {5, 7}, {305, 297}, {310, 297}},
         10,
         300},
        {"blocked 300 ms, then queued 40", {{0, 0}, {340, 40}}, 300, 340},
        {"no schedstat: the whole gap counts", {{0, -1}, {5, -1}, {305, -1}}, 300, 300},
    };
    constexpr std::int64_t kMs = 1'000'000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StallMeter meter;
        const auto queued = [](std::int64_t ms) { return ms < 0 ? -1 : ms * kMs; };
        meter.startAt(c.readings.front().atMs * kMs, queued(c.readings.front().queuedMs));
        for (std::size_t i = 1; i < c.readings.size(); ++i) {
            meter.tickAt(c.readings[i].atMs * kMs, queued(c.readings[i].queuedMs));
        }
        EXPECT_EQ(meter.longestMs(), c.stallMs);
        EXPECT_EQ(meter.longestWallMs(), c.wallMs);
    }
}

// The kernel's figure itself: two threads that never yield, kept to one processor, each
// wait about half of the time for it.
TEST(StallMeter, TheKernelCountsTheTimeAThreadWaitedForAProcessor) {
    ASSERT_GE(runQueueWaitNanoseconds(), 0) << "the kernel keeps no schedstat for threads";
    const int processor = sched_getcpu();
    ASSERT_GE(processor, 0);
    std::int64_t waited[2] = {0, 0};
    std::vector<std::thread> threads;
    for (std::int64_t& wait : waited) {
        threads.emplace_back([processor, &wait] {
            keepToProcessor(processor);
            const std::int64_t before = runQueueWaitNanoseconds();
            const auto until = std::chrono::steady_clock::now() + 400ms;
            while (std::chrono::steady_clock::now() < until) {
            }
            wait = runQueueWaitNanoseconds() - before;
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_GE(waited[0] + waited[1], 200'000'000) << waited[0] << " + " << waited[1] << " ns";
}

}  // namespace
}  // namespace velmira::test
