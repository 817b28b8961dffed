// Whole-process figures for playback, measured from outside with hyperfine and
// /usr/bin/time (see bench/playback_figures.sh):
//   playback_probe_bench first-report FILE   starts the window, double-clicks FILE in the
//                                            media list and ends at the first position report
//   playback_probe_bench window-only FILE    the same up to the double-click, which it leaves
//                                            out: the cost of the window alone
//   playback_probe_bench to-end FILE         the same with the panel open, ending when the
//                                            file has played to its end
//   playback_probe_bench play FILE           the same with the panel open, playing FILE until
//                                            killed: the player whose CPU, memory and context
//                                            switches bench/media_figures.sh samples
//   playback_probe_bench open-latency FILE RUNS   the window already open with the panel, double-
//                                            clicks FILE RUNS times and prints, for each, the
//                                            milliseconds from the double-click to the first
//                                            video frame shown in the display area (painted by
//                                            the box, or drawn into its video window; - for a
//                                            file without video) and to the first position report
//   playback_probe_bench write-video FILE W H FRAMES   writes a Motion JPEG AVI to measure with

#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>
#include <QTimer>
#include <cstdio>

#include "app/Form1.h"
#include "base/FileNames.h"
#include "controls/FileList.h"
#include "controls/PictureBox.h"
#include "media/PlayerControl.h"
#include "tools/samples/Samples.h"

namespace {

int usage() {
    std::fprintf(
        stderr,
        "usage: playback_probe_bench first-report|window-only|to-end|play FILE | open-latency FILE RUNS |\n"
        "       write-video FILE W H FRAMES\n");
    return 2;
}

// Times each double-click of one file in a window that is already open: from the call of the
// window's own handler to the first paint of the display area that shows a new frame, and to
// the first position report after the handler returned (the handler itself reports position 0
// as it opens).
class OpenLatency : public QObject {
public:
    OpenLatency(velmira::Form1& window, int runs) : window_(window), runs_(runs) {
        window_.Picture1->installEventFilter(this);
        QObject::connect(
            window_.MMControl1, &velmira::PlayerControl::controlEvent, this,
            [this](int number, const QVariantList&) {
                if (armed_ && number == int(velmira::PlayerEvent::PositionReport) && reportMs_ < 0) {
                    reportMs_ = double(clock_.nsecsElapsed()) / 1e6;
                    finishIfDone();
                }
            });
    }

    void start() {
        QTimer::singleShot(500, this, [this] { next(); });
        // A frame drawn into the video window passes no paint of the box: its word is looked
        // for every millisecond.
        windowDrawn_.setInterval(1);
        QObject::connect(&windowDrawn_, &QTimer::timeout, this, [this] {
            if (armed_ && frameMs_ < 0 && window_.Picture1->videoWindowShown() &&
                window_.Picture1->videoFramesShown() > framesBefore_) {
                frameMs_ = double(clock_.nsecsElapsed()) / 1e6;
                finishIfDone();
            }
        });
        windowDrawn_.start();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (armed_ && event->type() == QEvent::Paint && frameMs_ < 0 &&
            window_.Picture1->videoFramesShown() > framesBefore_) {
            // The paint runs after this filter; the frame is on screen once the event is done.
            QTimer::singleShot(0, this, [this] {
                if (frameMs_ < 0) {
                    frameMs_ = double(clock_.nsecsElapsed()) / 1e6;
                    finishIfDone();
                }
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void next() {
        if (done_ == runs_) {
            std::fflush(stdout);
            _exit(0);
        }
        frameMs_ = -1;
        reportMs_ = -1;
        framesBefore_ = window_.Picture1->videoFramesShown();
        clock_.start();
        window_.File1_DblClick();
        if (!window_.MMControl1->deviceOpen()) {
            std::fprintf(stderr, "%s\n", window_.MMControl1->statusText().toUtf8().constData());
            _exit(1);
        }
        armed_ = true;
        // A file without video gives up on the frame after two seconds.
        QTimer::singleShot(2000, this, [this, run = done_] {
            if (run == done_ && armed_ && frameMs_ < 0) {
                frameMs_ = 0;
                noFrame_ = true;
                finishIfDone();
            }
        });
    }

    void finishIfDone() {
        if (!armed_ || frameMs_ < 0 || reportMs_ < 0) {
            return;
        }
        armed_ = false;
        if (noFrame_) {
            std::printf("- %.1f\n", reportMs_);
        } else {
            std::printf("%.1f %.1f\n", frameMs_, reportMs_);
        }
        std::fflush(stdout);
        noFrame_ = false;
        ++done_;
        // Let the file play a little, as a user would, before the next double-click.
        QTimer::singleShot(700, this, [this] { next(); });
    }

    velmira::Form1& window_;
    const int runs_;
    int done_ = 0;
    bool armed_ = false;
    bool noFrame_ = false;
    quint64 framesBefore_ = 0;
    QTimer windowDrawn_;
    double frameMs_ = -1;
    double reportMs_ = -1;
    QElapsedTimer clock_;
};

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
    const bool latency = mode == "open-latency";
    if (latency && argc != 4) {
        return usage();
    }
    if (mode != "first-report" && mode != "to-end" && mode != "window-only" && mode != "play" && !latency) {
        return usage();
    }
    QElapsedTimer clock;
    clock.start();
    const bool verbose = qEnvironmentVariableIsSet("VELMIRA_PROBE_VERBOSE");
    QApplication application(argc, argv);
    const QFileInfo file(decodeFileName(QByteArray(argv[2])));
    // VELMIRA_PROBE_SILENT=1 plays to no sound device, as the yardstick's --ao=null does.
    Form1 window(qEnvironmentVariableIsSet("VELMIRA_PROBE_SILENT") ? AudioOutput::Silent
                                                                   : AudioOutput::Automatic);
    window.show();
    if (mode == "to-end" || mode == "play" || latency) {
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
    if (latency) {
        auto* probe = new OpenLatency(window, std::atoi(argv[3]));
        probe->start();
        return application.exec();
    }
    QObject::connect(&player, &PlayerControl::controlEvent, &window, [&](int number, const QVariantList&) {
        if (number != int(PlayerEvent::PositionReport) || mode == "play") {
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
