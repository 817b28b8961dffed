#pragma once

#include <QObject>
#include <QTimer>

namespace velmira {

// A periodic timer with a stored interval in milliseconds. Ticks are paced to at most one
// per screen refresh, so every frame that a tick draws reaches the screen; the stored
// interval is kept and reported as it was set.
class Timer : public QObject {
    Q_OBJECT
public:
    Timer(QObject* parent, int intervalMs);
    int interval() const { return interval_; }
    bool enabled() const { return timer_.isActive(); }
    void setEnabled(bool enabled);
    // The pace actually used, in milliseconds: the stored interval or one screen refresh,
    // whichever is longer.
    int pacedInterval() const;
    quint64 ticksDelivered() const { return ticks_; }

signals:
    void tick();

private:
    int interval_;
    quint64 ticks_ = 0;
    QTimer timer_;
};

}  // namespace velmira
