#pragma once

#include <QObject>
#include <functional>
#include <mutex>
#include <vector>

namespace velmira {

// Runs functions on this object's thread (the window thread), in the order other threads
// (a decoding thread, the engine's start, GStreamer's) handed them over. The functions pass through a mutex
// of ours, and Qt's queued call, made by name, only wakes the thread: a thread checker sees every function
// written before the wake-up and read after it. Functions still waiting when the queue goes are dropped.
class WindowQueue final : public QObject {
    Q_OBJECT
public:
    WindowQueue() = default;
    // Any thread.
    void post(std::function<void()> function);

private:
    Q_INVOKABLE void runPosted();

    std::mutex mutex_;
    std::vector<std::function<void()>> posted_;
    bool woken_ = false;
};

}  // namespace velmira
