// A soak run of the title animation: the window's own timer drives effects 0 and 1 (the two
// that never end) for the given time, and the run reports how many ticks were delivered and
// how resident memory moved after a warm-up.
//   soak_effects [--seconds N] [--warm-up N]     (defaults: 3600 and 60)
// Run it on a display (Xvfb) or with QT_QPA_PLATFORM=offscreen, in a folder of its own.
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "animation/EffectTable.h"
#include "app/Form1.h"
#include "controls/Timer.h"
#include "tests/support/ProcessMemory.h"

int main(int argc, char** argv) {
    int seconds = 3600;
    int warmUp = 60;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--seconds") == 0) {
            seconds = std::atoi(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--warm-up") == 0) {
            warmUp = std::atoi(argv[i + 1]);
        }
    }
    QApplication application(argc, argv);
    velmira::Form1 window(velmira::AudioOutput::Silent);
    window.show();
    // Open the panel, so that frames are shown.
    window.Command1_Click(velmira::effectNumber(velmira::Effect::Roll));
    window.effectNo = velmira::effectNumber(velmira::Effect::Wave);
    window.frameNo = 0;

    long afterWarmUp = -1;
    quint64 ticksAtWarmUp = 0;
    QElapsedTimer clock;
    clock.start();
    QTimer report;
    QObject::connect(&report, &QTimer::timeout, [&] {
        const qint64 elapsed = clock.elapsed() / 1000;
        // Half the run on each never-ending effect.
        if (elapsed >= seconds / 2 && window.effectNo == velmira::effectNumber(velmira::Effect::Wave)) {
            window.effectNo = velmira::effectNumber(velmira::Effect::VerticalWave);
            window.frameNo = 0;
        }
        if (afterWarmUp < 0 && elapsed >= warmUp) {
            afterWarmUp = velmira::test::residentKilobytes();
            ticksAtWarmUp = window.Timer1->ticksDelivered();
        }
        std::printf("%6lld s  effect %d  frame %d  ticks %llu  resident %ld kB\n", (long long)elapsed,
                    int(window.effectNo), int(window.frameNo),
                    (unsigned long long)window.Timer1->ticksDelivered(), velmira::test::residentKilobytes());
        std::fflush(stdout);
        if (elapsed >= seconds) {
            application.quit();
        }
    });
    report.start(10000);
    application.exec();
    const long end = velmira::test::residentKilobytes();
    const quint64 ticks = window.Timer1->ticksDelivered();
    std::printf("ticks delivered: %llu (%.1f a second)\n", (unsigned long long)ticks,
                double(ticks) / (double(clock.elapsed()) / 1000.0));
    std::printf("resident after warm-up: %ld kB, at the end: %ld kB, growth %ld kB over %llu ticks\n",
                afterWarmUp, end, end - afterWarmUp, (unsigned long long)(ticks - ticksAtWarmUp));
    return 0;
}
