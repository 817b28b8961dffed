#pragma once

#include <QTimer>
#include <functional>
#include <memory>

#include "media/gst/GstHandles.h"

namespace velmira::gst {

// Hands a pipeline's bus messages, in order, to a handler on the window thread: a watch on
// the window's GLib main context, which Qt's event loop runs. The handler may destroy the
// watch.
//
// GStreamer's own watch hands over one message a turn of the event loop, and a pipeline
// posts the state change of every element inside it before its own: a turn here takes up
// to kMessagesPerTurn of those waiting, so the pipeline's own news is not left queued
// behind dozens of its elements' while the window paints and waits between turns.
class BusWatch {
public:
    static constexpr int kMessagesPerTurn = 256;

    BusWatch(GstBus* bus, std::function<void(GstMessage*)> handler);
    ~BusWatch();
    BusWatch(const BusWatch&) = delete;
    BusWatch& operator=(const BusWatch&) = delete;

private:
    static gboolean dispatch(GstBus* bus, GstMessage* message, gpointer self);
    void poll();
    // Hands over what is waiting, up to limit messages, unless the handler destroys the watch.
    static void drain(GstBus* bus, const std::shared_ptr<std::function<void(GstMessage*)>>& handler,
                      const std::shared_ptr<bool>& alive, int limit);

    Bus bus_;
    std::shared_ptr<std::function<void(GstMessage*)>> handler_;
    std::shared_ptr<bool> alive_;
    bool watching_ = false;
    QTimer pollTimer_;  // only when the event loop does not run GLib's
};

}  // namespace velmira::gst
