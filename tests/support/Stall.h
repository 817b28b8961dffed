#pragma once

// How long a thread kept its timer waiting. A gap between two ticks counts the time the
// thread was busy or blocked, not the time it was ready to run while other programs had
// every processor: the kernel keeps that run-queue wait per thread, as the second field of
// /proc/thread-self/schedstat, and it is taken off each gap. On a quiet machine the two
// figures agree; on a busy one only the first says whether the thread waited on something.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>

namespace velmira::test {

// Nanoseconds the calling thread has spent ready to run but waiting for a processor, or -1
// where the kernel does not keep the figure.
inline std::int64_t runQueueWaitNanoseconds() {
    std::ifstream schedstat("/proc/thread-self/schedstat");
    std::int64_t running = 0;
    std::int64_t waiting = -1;
    schedstat >> running >> waiting;
    return schedstat ? waiting : -1;
}

// Ticked from a timer on the watched thread; start() and tick() must run on that thread.
class StallMeter {
public:
    void start() { startAt(now(), runQueueWaitNanoseconds()); }
    void tick() { tickAt(now(), runQueueWaitNanoseconds()); }
    // The same with the clock's reading and the run-queue wait given (-1: not known).
    void startAt(std::int64_t nowNanoseconds, std::int64_t waitNanoseconds) {
        last_ = nowNanoseconds;
        lastWait_ = waitNanoseconds;
    }
    void tickAt(std::int64_t nowNanoseconds, std::int64_t waitNanoseconds) {
        const std::int64_t gap = nowNanoseconds - last_;
        const std::int64_t queued = waitNanoseconds >= 0 && lastWait_ >= 0 ? waitNanoseconds - lastWait_ : 0;
        longest_ = std::max(longest_, gap - queued);
        longestWall_ = std::max(longestWall_, gap);
        last_ = nowNanoseconds;
        lastWait_ = waitNanoseconds;
    }
    // The longest gap without the time spent waiting for a processor.
    std::int64_t longestMs() const { return longest_ / 1'000'000; }
    // The longest gap as a clock on the wall saw it.
    std::int64_t longestWallMs() const { return longestWall_ / 1'000'000; }

private:
    static std::int64_t now() {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    std::int64_t last_ = 0;
    std::int64_t lastWait_ = -1;
    std::int64_t longest_ = 0;
    std::int64_t longestWall_ = 0;
};

}  // namespace velmira::test
