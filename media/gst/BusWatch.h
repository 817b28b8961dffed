#pragma once

#include <QTimer>
#include <functional>
#include <memory>

#include "media/gst/GstHandles.h"

namespace velmira::gst {

// Hands a pipeline's bus messages, in order, to a handler on the window thread: a watch on
// the window's GLib main context, which Qt's event loop runs. The handler may destroy the
// watch.
class BusWatch {
public:
    BusWatch(GstBus* bus, std::function<void(GstMessage*)> handler);
    ~BusWatch();
    BusWatch(const BusWatch&) = delete;
    BusWatch& operator=(const BusWatch&) = delete;

private:
    static gboolean dispatch(GstBus* bus, GstMessage* message, gpointer self);
    void poll();

    Bus bus_;
    std::shared_ptr<std::function<void(GstMessage*)>> handler_;
    std::shared_ptr<bool> alive_;
    bool watching_ = false;
    QTimer pollTimer_;  // only when the event loop does not run GLib's
};

}  // namespace velmira::gst
