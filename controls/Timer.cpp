/*
 * Runs a precise QTimer by two flags, enabled and asleep. Each change of either goes through
 * startOrStop, which keeps the timer going only while it is enabled and awake.
 */
#include "controls/Timer.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>

namespace velmira {

Timer::Timer(QObject* parent, int intervalMs) : QObject(parent), interval_(intervalMs) {
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] {
        ++ticks_;
        emit tick();
    });
}

Timer::~Timer() = default;

int Timer::pacedInterval() const {
    double refreshRate = 60.0;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        if (screen->refreshRate() >= 1.0) {
            refreshRate = screen->refreshRate();
        }
    }
    // Rounded up so that the pace is not shorter than a frame: 60 Hz gives 16.67, so 17 ms.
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
        // A timer already running is left alone, so enabling it again does not restart the
        // interval under way.
        if (!timer_.isActive()) {
            timer_.start(pacedInterval());
        }
    } else {
        timer_.stop();
    }
}

}  // namespace velmira
