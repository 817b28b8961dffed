#include "media/MediaStart.h"

#include <QPointer>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "base/WindowQueue.h"
#include "media/EngineFactory.h"

namespace velmira {

namespace {

struct Start {
    std::once_flag begun;
    std::atomic<bool> finished{false};
    std::mutex mutex;
    std::vector<std::function<void()>> waiting;  // each checks its context on the window thread
    // Made on the window thread with the start, and never destroyed, like the state.
    WindowQueue* windowQueue = nullptr;
};

// Never destroyed: the start's thread may outlive main's objects.
Start& start() {
    static auto* state = new Start;
    return *state;
}

void finish() {
    Start& state = start();
    std::vector<std::function<void()>> waiting;
    {
        std::lock_guard lock(state.mutex);
        state.finished = true;
        waiting.swap(state.waiting);
    }
    for (std::function<void()>& then : waiting) {
        state.windowQueue->post(std::move(then));
    }
}

}  // namespace

void startMediaInBackground() {
    std::call_once(start().begun, [] {
        start().windowQueue = new WindowQueue;
        // Nothing waits for this thread: a sound server or plug-in that never answers
        // keeps it, not the program's exit.
        std::thread([] {
            (void)startMedia(nullptr);
            finish();
        }).detach();
    });
}

bool mediaStarted() {
    return start().finished.load();
}

void whenMediaStarted(QObject* context, std::function<void()> then) {
    Start& state = start();
    {
        std::lock_guard lock(state.mutex);
        if (!state.finished) {
            state.waiting.emplace_back([guard = QPointer<QObject>(context), then = std::move(then)] {
                if (guard) {
                    then();
                }
            });
            startMediaInBackground();
            return;
        }
    }
    then();
}

}  // namespace velmira
