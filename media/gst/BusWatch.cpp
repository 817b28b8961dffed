/*
 * Delivers a pipeline bus's messages to one handler on the thread that built the watch. Where that
 * thread's event loop runs GLib's sources, a bus watch calls dispatch; otherwise a timer calls
 * poll. Both go through drain, which handles a limited number of messages per turn so that a busy
 * bus does not hold up the event loop. The handler may destroy the watch, so both work on their
 * own references.
 */
#include "media/gst/BusWatch.h"

#include <QAbstractEventDispatcher>
#include <QThread>

#include "media/gst/Runtime.h"

namespace velmira::gst {

namespace {

bool eventLoopRunsGlib() {
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(QThread::currentThread());
    return dispatcher && dispatcher->inherits("QEventDispatcherGlib");
}

}  // namespace

BusWatch::BusWatch(GstBus* bus, std::function<void(GstMessage*)> handler)
    : bus_(GST_BUS(gst_object_ref(bus))),
      handler_(std::make_shared<std::function<void(GstMessage*)>>(std::move(handler))),
      alive_(std::make_shared<bool>(true)) {
    if (eventLoopRunsGlib()) {
        // gst_bus_add_watch gives 0 when the bus already has a watch; polling then takes over.
        watching_ = gst_bus_add_watch(bus_.get(), &BusWatch::dispatch, this) != 0;
    }
    if (!watching_) {
        qCDebug(mediaLog, "the event loop does not run GLib's sources: the bus is polled");
        QObject::connect(&pollTimer_, &QTimer::timeout, [this] { poll(); });
        pollTimer_.start(10);
    }
}

BusWatch::~BusWatch() {
    *alive_ = false;
    if (watching_) {
        gst_bus_remove_watch(bus_.get());
    }
}

gboolean BusWatch::dispatch(GstBus* bus, GstMessage* message, gpointer self) {
    // The handler may close the pipeline and destroy this watch: what it needs is held here.
    auto* watch = static_cast<BusWatch*>(self);
    const std::shared_ptr<std::function<void(GstMessage*)>> handler = watch->handler_;
    const std::shared_ptr<bool> alive = watch->alive_;
    const Bus held(GST_BUS(gst_object_ref(bus)));
    (*handler)(message);
    // The message just handled counts towards the turn, hence one fewer.
    drain(held.get(), handler, alive, kMessagesPerTurn - 1);
    return G_SOURCE_CONTINUE;
}

void BusWatch::drain(GstBus* bus, const std::shared_ptr<std::function<void(GstMessage*)>>& handler,
                     const std::shared_ptr<bool>& alive, int limit) {
    // alive is read before each pop: once the handler has destroyed the watch, the remaining
    // messages stay on the bus.
    for (int handled = 0; *alive && handled < limit; ++handled) {
        Message message(gst_bus_pop(bus));
        if (!message) {
            return;
        }
        (*handler)(message.get());
    }
}

void BusWatch::poll() {
    const Bus held(GST_BUS(gst_object_ref(bus_.get())));
    const std::shared_ptr<std::function<void(GstMessage*)>> handler = handler_;
    const std::shared_ptr<bool> alive = alive_;
    drain(held.get(), handler, alive, kMessagesPerTurn);
}

}  // namespace velmira::gst
