// What the window costs before its first paint, beside a plain QWidget: the first window of
// the process (cold), then building Form1 with its controls (start-up included), and
// building and showing it until its first paint, on Qt's offscreen platform.
//   build/bench/window_bench          (run it in a folder of its own, e.g. build/samples)
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>

#include "app/Form1.h"
#include "tests/support/PaintLog.h"

namespace {

template <typename Window>
void showUntilPainted(Window& window) {
    {
        velmira::test::PaintLog painted(&window);
        window.show();
        while (painted.regions.isEmpty()) {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    }
}

// The first window of the process: fonts, style, plug-ins and libraries met for the first
// time. Registered first, so that it runs first, once.
void firstWindowOfTheProcess(benchmark::State& state) {
    for (auto _ : state) {
        velmira::Form1 window(velmira::AudioOutput::Silent);
        showUntilPainted(window);
    }
}
BENCHMARK(firstWindowOfTheProcess)->Iterations(1)->Unit(benchmark::kMillisecond);

void buildWindow(benchmark::State& state) {
    for (auto _ : state) {
        velmira::Form1 window(velmira::AudioOutput::Silent);
        benchmark::DoNotOptimize(&window);
    }
}
BENCHMARK(buildWindow)->Unit(benchmark::kMillisecond);

void firstPaintOfTheWindow(benchmark::State& state) {
    for (auto _ : state) {
        velmira::Form1 window(velmira::AudioOutput::Silent);
        showUntilPainted(window);
    }
}
BENCHMARK(firstPaintOfTheWindow)->Unit(benchmark::kMillisecond);

void firstPaintOfAPlainWidget(benchmark::State& state) {
    for (auto _ : state) {
        QWidget window;
        window.resize(379, 725);
        showUntilPainted(window);
    }
}
BENCHMARK(firstPaintOfAPlainWidget)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
