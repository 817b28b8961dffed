/*
 * Delivers periodic ticks from a glib timeout or a QTimer, choosing between them at each start.
 * setEnabled, sleepUntilWoken and wake record a flag and leave the rest to startOrStop, which
 * keeps one source running while the timer is enabled and not asleep. Both sources end in
 * deliverTick.
 */
#include "controls/Timer.h"

#include <glib.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <cmath>
#include <utility>

namespace velmira {

namespace {

// Whether this thread's event loop iterates glib's default main context: the main thread's
// loop does when the toolkit runs on glib.
bool loopRunsOnGlibDefaultContext() {
    const QCoreApplication* application = QCoreApplication::instance();
    // g_timeout_add attaches to the default context whichever thread calls it, so a timer of
    // another thread would have its ticks delivered by the main loop.
    if (!application || QThread::currentThread() != application->thread()) {
        return false;
    }
    const QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    return dispatcher && dispatcher->inherits("QEventDispatcherGlib");
}

}  // namespace

Timer::Timer(QObject* parent, int intervalMs) : QObject(parent), interval_(intervalMs) {
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &Timer::deliverTick);
}

Timer::~Timer() {
    // The glib source holds a bare pointer to this object, so it must not outlive it; timer_ stops
    // with its own destruction.
    if (mainContextSource_ != 0) {
        g_source_remove(mainContextSource_);
    }
}

void Timer::deliverTick() {
    ++ticks_;
    emit tick();
}

int Timer::tickFromMainContext(void* timer) {
    static_cast<Timer*>(timer)->deliverTick();
    // A handler that stopped the timer, or deleted it, has removed this source already, and
    // glib drops it on return.
    return G_SOURCE_CONTINUE;
}

bool Timer::running() const {
    return mainContextSource_ != 0 || timer_.isActive();
}

int Timer::pacedInterval() const {
    double refreshRate = 60.0;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        if (screen->refreshRate() >= 1.0) {
            refreshRate = screen->refreshRate();
        }
    }
    // Rounded up, as a shorter wait would outrun the screen: 60 Hz gives 16.67, so 17 ms.
    const int frame = int(std::ceil(1000.0 / refreshRate));
    return std::max(interval_, frame);
}

void Timer::setEnabled(bool enabled) {
    enabled_ = enabled;
    startOrStop();
}

void Timer::sleepUntilWoken() {
    asleep_ = true;
    startOrStop();
}

void Timer::wake() {
    if (!asleep_) {
        return;
    }
    asleep_ = false;
    startOrStop();
}

void Timer::startOrStop() {
    if (enabled_ && !asleep_) {
        // A running source keeps its phase and pace; a changed refresh rate counts from the next
        // start.
        if (running()) {
            return;
        }
        if (loopRunsOnGlibDefaultContext()) {
            mainContextSource_ = g_timeout_add(guint(pacedInterval()), &Timer::tickFromMainContext, this);
        } else {
            timer_.start(pacedInterval());
        }
    } else {
        if (mainContextSource_ != 0) {
            g_source_remove(std::exchange(mainContextSource_, 0));
        }
        timer_.stop();
    }
}

}  // namespace velmira
