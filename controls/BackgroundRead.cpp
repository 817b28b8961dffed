#include "controls/BackgroundRead.h"

#include <QMetaObject>
#include <QRunnable>
#include <QThreadPool>
#include <deque>

namespace velmira::background {

namespace {

// Work handed between the threads goes through queues under a mutex of ours: the hand-over
// is then plain to see for the thread checker, whatever the toolkit's own queues do inside.
class WorkQueue {
public:
    void push(std::function<void()> work) {
        const std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(std::move(work));
    }
    std::function<void()> pop() {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (queue_.empty()) {
            return {};
        }
        std::function<void()> work = std::move(queue_.front());
        queue_.pop_front();
        return work;
    }

private:
    std::mutex mutex_;
    std::deque<std::function<void()>> queue_;
};

WorkQueue& toWorkers() {
    static auto* const queue = new WorkQueue;
    return *queue;
}

WorkQueue& toWindowThread() {
    static auto* const queue = new WorkQueue;
    return *queue;
}

}  // namespace

// Made on the first reading, from the window thread, and never destroyed: posts go to the
// window thread through it, and the pool's end would wait for every worker.
class WindowThreadPosts : public QObject {
    Q_OBJECT
public:
    static WindowThreadPosts& instance() {
        static auto* const posts = new WindowThreadPosts;
        return *posts;
    }

public slots:
    void runPosted() {
        if (const std::function<void()> work = toWindowThread().pop()) {
            work();
        }
    }
};

namespace {

QThreadPool& pool() {
    static QThreadPool* const threads = [] {
        auto* made = new QThreadPool;
        // Each worker held by a file system that does not answer takes one thread; the rest
        // keep working beside them.
        made->setMaxThreadCount(64);
        return made;
    }();
    return *threads;
}

// Never destroyed: a worker the program no longer waits for may still read them while the
// program ends.
std::mutex& wrapperMutex() {
    static auto* const mutex = new std::mutex;
    return *mutex;
}

Wrapper& wrapperSlot() {
    static auto* const wrapper = new Wrapper;
    return *wrapper;
}

}  // namespace

void start(std::function<void()> work) {
    (void)WindowThreadPosts::instance();
    toWorkers().push(std::move(work));
    pool().start(QRunnable::create([] {
        if (const std::function<void()> next = toWorkers().pop()) {
            next();
        }
    }));
}

void post(std::function<void()> work) {
    toWindowThread().push(std::move(work));
    QMetaObject::invokeMethod(&WindowThreadPosts::instance(), "runPosted", Qt::QueuedConnection);
}

void setWrapper(Wrapper wrapper) {
    const std::lock_guard<std::mutex> lock(wrapperMutex());
    wrapperSlot() = std::move(wrapper);
}

void runWrapped(const QString& key, const std::function<void()>& read) {
    Wrapper wrapper;
    {
        const std::lock_guard<std::mutex> lock(wrapperMutex());
        wrapper = wrapperSlot();
    }
    if (wrapper) {
        wrapper(key, read);
    } else {
        read();
    }
}

}  // namespace velmira::background

#include "BackgroundRead.moc"
