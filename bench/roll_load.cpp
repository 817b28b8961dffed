// The window with the title roll running without end: the panel is opened as by a press,
// and each time the roll ends it starts again at frame 0 on the next tick. Run it on an X
// display and read what it and the X server use, e.g.
//   bench/idle-wakeups.sh --seconds 20 '^Velmira$' -- build/bench/roll_load
// (in a folder holding kiken.wav, such as build/samples).
#include <QApplication>

#include "animation/EffectTable.h"
#include "app/Form1.h"
#include "controls/Timer.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    velmira::Form1 window(velmira::AudioOutput::Silent);
    window.show();
    const velmira::Integer roll = velmira::effectNumber(velmira::Effect::Roll);
    window.Command1_Click(roll);
    // Connected after the window's own handler, so it runs once that tick is done.
    QObject::connect(window.Timer1, &velmira::Timer::tick, [&] {
        if (window.effectNo == velmira::kIdle) {
            window.effectNo = roll;
            window.frameNo = 0;
            window.Timer1->wake();
        }
    });
    return application.exec();
}
