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

gboolean BusWatch::dispatch(GstBus*, GstMessage* message, gpointer self) {
    // The handler may close the pipeline and destroy this watch: what it needs is held here.
    const std::shared_ptr<std::function<void(GstMessage*)>> handler = static_cast<BusWatch*>(self)->handler_;
    (*handler)(message);
    return G_SOURCE_CONTINUE;
}

void BusWatch::poll() {
    const std::shared_ptr<bool> alive = alive_;
    const std::shared_ptr<std::function<void(GstMessage*)>> handler = handler_;
    while (*alive) {
        Message message(gst_bus_pop(bus_.get()));
        if (!message) {
            return;
        }
        (*handler)(message.get());
    }
}

}  // namespace velmira::gst
