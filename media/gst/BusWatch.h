#pragma once

#include <QSocketNotifier>
#include <functional>
#include <memory>

#include "media/gst/GstHandles.h"

namespace velmira::gst {

// Hands a pipeline's bus messages, in order, to a handler on the thread that made the watch:
// the bus's poll descriptor is readable while messages wait, and a socket notifier on it
// wakes that thread's event loop, whichever loop it runs. The handler may destroy the watch.
//
// A pipeline posts the state change of every element inside it before its own: a turn of
// the event loop takes up to kMessagesPerTurn of those waiting, so the pipeline's own news
// is not left queued behind dozens of its elements' while the window paints and waits
// between turns, and a flood still leaves the loop room for the window.
class BusWatch {
public:
    static constexpr int kMessagesPerTurn = 256;

    BusWatch(GstBus* bus, std::function<void(GstMessage*)> handler);
    ~BusWatch();
    BusWatch(const BusWatch&) = delete;
    BusWatch& operator=(const BusWatch&) = delete;

private:
    void readable();

    Bus bus_;
    std::function<void(GstMessage*)> handler_;
    std::unique_ptr<QSocketNotifier> notifier_;
    // Set while the handler runs; the destructor then learns it was called from inside.
    bool* destroyed_ = nullptr;
};

}  // namespace velmira::gst
