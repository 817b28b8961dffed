#include "media/gst/BusWatch.h"

namespace velmira::gst {

BusWatch::BusWatch(GstBus* bus, std::function<void(GstMessage*)> handler)
    : bus_(GST_BUS(gst_object_ref(bus))), handler_(std::move(handler)) {
    GPollFD descriptor{-1, 0, 0};
    gst_bus_get_pollfd(bus_.get(), &descriptor);
    notifier_ = std::make_unique<QSocketNotifier>(descriptor.fd, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { readable(); });
}

BusWatch::~BusWatch() {
    if (destroyed_) {
        *destroyed_ = true;
        // The notifier is the sender of the signal being handled: it goes once that is done.
        notifier_->setEnabled(false);
        notifier_.release()->deleteLater();
    }
}

void BusWatch::readable() {
    // Off while the handler runs, so that a handler that turns the event loop gets no
    // message out of order; on again for what is left.
    notifier_->setEnabled(false);
    bool destroyed = false;
    destroyed_ = &destroyed;
    // The handler may close the pipeline and destroy this watch: the bus and the handler it
    // runs are held here.
    const Bus bus(GST_BUS(gst_object_ref(bus_.get())));
    const std::function<void(GstMessage*)> handler = handler_;
    for (int handled = 0; !destroyed && handled < kMessagesPerTurn; ++handled) {
        Message message(gst_bus_pop(bus.get()));
        if (!message) {
            break;
        }
        handler(message.get());
    }
    if (!destroyed) {
        destroyed_ = nullptr;
        notifier_->setEnabled(true);
    }
}

}  // namespace velmira::gst
