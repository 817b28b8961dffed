#include "controls/BackgroundRead.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QRunnable>
#include <QThreadPool>

namespace velmira::background {

namespace {

// Made on the first reading, from the window thread, and never destroyed: posts go to the
// window thread through it, and the pool's end would wait for every worker.
QObject& windowThread() {
    static QObject* const receiver = new QObject;
    return *receiver;
}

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

std::mutex& wrapperMutex() {
    static std::mutex mutex;
    return mutex;
}

Wrapper& wrapperSlot() {
    static Wrapper wrapper;
    return wrapper;
}

}  // namespace

void start(std::function<void()> work) {
    (void)windowThread();
    pool().start(QRunnable::create(std::move(work)));
}

void post(std::function<void()> work) {
    QMetaObject::invokeMethod(&windowThread(), std::move(work), Qt::QueuedConnection);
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
