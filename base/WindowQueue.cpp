/*
 * Collects functions under a mutex and runs them in batches, with one queued wake-up per batch.
 */
#include "base/WindowQueue.h"

namespace velmira {

void WindowQueue::post(std::function<void()> function) {
    std::lock_guard lock(mutex_);
    posted_.push_back(std::move(function));
    if (!woken_) {
        woken_ = true;
        QMetaObject::invokeMethod(this, "runPosted", Qt::QueuedConnection);
    }
}

void WindowQueue::runPosted() {
    std::vector<std::function<void()>> posted;
    {
        // Emptying the list and clearing woken_ under one lock makes a later post wake again.
        std::lock_guard lock(mutex_);
        posted.swap(posted_);
        woken_ = false;
    }
    for (const std::function<void()>& function : posted) {
        function();
    }
}

}  // namespace velmira
