#pragma once

// Waiting on a condition where no Qt event loop runs (the end-to-end tests drive another
// process): the check is asked again every poll until it holds or the time is up.

#include <chrono>
#include <thread>

namespace velmira::test {

template <typename Check>
bool waitUntil(Check check, int timeoutMs = 10000, int pollMs = 20) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!check()) {
        if (std::chrono::steady_clock::now() >= until) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(pollMs));
    }
    return true;
}

}  // namespace velmira::test
