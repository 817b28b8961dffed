#pragma once

#include <QObject>
#include <QTimer>

namespace velmira {

// A periodic timer with a stored interval in milliseconds. Ticks are paced to at most one
// per screen refresh, so every frame that a tick draws reaches the screen; the stored
// interval is kept and reported as it was set.
//
// A handler with nothing to do on the coming ticks may let the timer sleep: it stays
// enabled with its interval, but delivers no tick and wakes the process no more until it is
// woken, so an idle window costs nothing.
class Timer : public QObject {
    Q_OBJECT
public:
    Timer(QObject* parent, int intervalMs);
    ~Timer() override;
    int interval() const { return interval_; }
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    // The pace actually used, in milliseconds: the stored interval or one screen refresh,
    // whichever is longer.
    int pacedInterval() const;
    quint64 ticksDelivered() const { return ticks_; }

    // Delivers no more ticks until wake(); the ticks skipped meanwhile are the ones the
    // caller said it has no use for.
    void sleepUntilWoken();
    // Ticks again at the usual pace, the first one interval after the call (if enabled).
    void wake();
    bool asleep() const { return asleep_; }

signals:
    void tick();

private:
    void startOrStop();

    int interval_;
    bool enabled_ = false;
    bool asleep_ = false;
    quint64 ticks_ = 0;
    QTimer timer_;
};

}  // namespace velmira
