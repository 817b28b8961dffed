// The window's timer sleeps while no effect runs and a press wakes it: an idle window
// takes no ticks, and the title still rolls in after every press.
#include <gtest/gtest.h>

#include <QTest>
#include <utility>

#include "animation/AnimationState.h"
#include "app/Form1.h"
#include "controls/CommandButton.h"
#include "controls/Timer.h"
#include "tests/support/TestSupport.h"

namespace velmira {
namespace {

TEST(TimerSleep, KeepsItsIntervalAndEnabledStateWhileAsleep) {
    Timer timer(nullptr, 1);
    int ticks = 0;
    QObject::connect(&timer, &Timer::tick, [&] { ++ticks; });
    timer.setEnabled(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticks > 0; }, 5000));

    timer.sleepUntilWoken();
    EXPECT_TRUE(timer.asleep());
    EXPECT_TRUE(timer.enabled());
    EXPECT_EQ(timer.interval(), 1);
    const int whenAsleep = ticks;
    QTest::qWait(100);
    EXPECT_EQ(ticks, whenAsleep);

    timer.wake();
    EXPECT_FALSE(timer.asleep());
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks > whenAsleep; }, 5000));

    // Waking a disabled timer does not start it.
    timer.sleepUntilWoken();
    timer.setEnabled(false);
    timer.wake();
    const int whenDisabled = ticks;
    QTest::qWait(100);
    EXPECT_EQ(ticks, whenDisabled);
    EXPECT_FALSE(timer.enabled());
}

// A timer goes with its ticks: one deleted by its own tick handler, or between two ticks,
// leaves nothing behind that could tick into it.
TEST(TimerSleep, ATimerDeletedInItsTickOrBetweenTicksTicksNoMore) {
    auto* inTick = new Timer(nullptr, 1);
    int inTickTicks = 0;
    QObject::connect(inTick, &Timer::tick, [&] {
        ++inTickTicks;
        delete std::exchange(inTick, nullptr);
    });
    inTick->setEnabled(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return inTick == nullptr; }, 5000));

    auto* between = new Timer(nullptr, 1);
    int betweenTicks = 0;
    QObject::connect(between, &Timer::tick, [&] { ++betweenTicks; });
    between->setEnabled(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return betweenTicks > 0; }, 5000));
    delete between;

    // Several paces of either timer go by.
    QTest::qWait(150);
    EXPECT_EQ(inTickTicks, 1);
}

TEST(TimerSleep, TheWindowSleepsWhenIdleAndEveryPressRunsTheRoll) {
    test::InTempFolder here;
    Form1 window(AudioOutput::Silent);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Start-up leaves the animation idle: the first tick puts the timer to sleep.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.Timer1->asleep(); }, 5000));
    EXPECT_TRUE(window.Timer1->enabled());
    EXPECT_EQ(window.Timer1->interval(), 1);
    const quint64 idleTicks = window.Timer1->ticksDelivered();
    QTest::qWait(150);
    EXPECT_EQ(window.Timer1->ticksDelivered(), idleTicks);

    for (int press = 0; press < 2; ++press) {
        window.Command1->click();
        EXPECT_FALSE(window.Timer1->asleep()) << "press " << press;
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.effectNo == kIdle; }, 20000)) << "press " << press;
        EXPECT_EQ(window.frameNo, 50) << "press " << press;
        EXPECT_TRUE(window.Timer1->asleep()) << "press " << press;
    }
    const quint64 afterRolls = window.Timer1->ticksDelivered();
    EXPECT_GE(afterRolls, idleTicks + 100);
    QTest::qWait(150);
    EXPECT_EQ(window.Timer1->ticksDelivered(), afterRolls);
}

}  // namespace
}  // namespace velmira
