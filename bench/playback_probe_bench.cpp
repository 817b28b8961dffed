// Whole-process figures for playback, measured from outside with hyperfine and
// /usr/bin/time (see bench/playback_figures.sh):
//   playback_probe_bench first-report FILE   starts the window, double-clicks FILE in the
//                                            media list and ends at the first position report
//   playback_probe_bench window-only FILE    the same up to the double-click, which it leaves
//                                            out: the cost of the window alone
//   playback_probe_bench to-end FILE         the same with the panel open, ending when the
//                                            file has played to its end
//   playback_probe_bench write-video FILE W H FRAMES   writes a Motion JPEG AVI to measure with

#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>
#include <cstdio>

#include "app/Form1.h"
#include "base/FileNames.h"
#include "controls/FileList.h"
#include "media/PlayerControl.h"
#include "tools/samples/Samples.h"

namespace {

int usage() {
    std::fprintf(
        stderr,
        "usage: playback_probe_bench first-report|window-only|to-end FILE | write-video FILE W H FRAMES\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace velmira;
    if (argc < 3) {
        return usage();
    }
    const std::string mode = argv[1];
    if (mode == "write-video") {
        if (argc != 6) {
            return usage();
        }
        const std::string failure =
            samples::writeVideo(argv[2], samples::VideoContainer::Avi, std::atoi(argv[3]), std::atoi(argv[4]),
                                std::atoi(argv[5]));
        if (!failure.empty()) {
            std::fprintf(stderr, "%s\n", failure.c_str());
        }
        return failure.empty() ? 0 : 1;
    }
    if (mode != "first-report" && mode != "to-end" && mode != "window-only") {
        return usage();
    }
    QElapsedTimer clock;
    clock.start();
    const bool verbose = qEnvironmentVariableIsSet("VELMIRA_PROBE_VERBOSE");
    QApplication application(argc, argv);
    const QFileInfo file(decodeFileName(QByteArray(argv[2])));
    Form1 window;
    window.show();
    if (mode == "to-end") {
        window.Command1_Click(2);  // the panel, so the video is drawn in the display area
    }
    window.File1->setPattern(QStringLiteral("*"));
    window.File1->setPath(file.absolutePath());
    for (int i = 0; i < window.File1->count(); ++i) {
        if (window.File1->fileName(i) == file.fileName()) {
            window.File1->setSelectedIndex(i);
        }
    }
    PlayerControl& player = *window.MMControl1;
    QObject::connect(&player, &PlayerControl::controlEvent, &window, [&](int number, const QVariantList&) {
        if (number != int(PlayerEvent::PositionReport)) {
            return;
        }
        if (mode == "first-report" || player.atEnd()) {
            if (verbose) {
                std::fprintf(stderr, "first report at %lld ms\n", static_cast<long long>(clock.elapsed()));
            }
            std::printf("%s\n", player.statusText().toUtf8().constData());
            std::fflush(stdout);
            // The figure ends here, as the baseline's does when its pipeline plays.
            _exit(0);
        }
    });
    QTimer::singleShot(0, &window, [&] {
        if (verbose) {
            std::fprintf(stderr, "double-click at %lld ms\n", static_cast<long long>(clock.elapsed()));
        }
        if (mode == "window-only") {
            _exit(0);
        }
        window.File1_DblClick();
        if (verbose) {
            std::fprintf(stderr, "open returned at %lld ms\n", static_cast<long long>(clock.elapsed()));
        }
        if (!player.deviceOpen()) {
            std::fprintf(stderr, "%s\n", player.statusText().toUtf8().constData());
            _exit(1);
        }
    });
    return application.exec();
}
