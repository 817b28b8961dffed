// A soak run of playback: open, play and close each media type many times over through the
// player control, as a double-click does, then shut GStreamer down so that its leaks
// tracer lists every object still alive. Resident memory is reported for each type after
// its first cycle and after its last.
//   GST_TRACERS=leaks GST_DEBUG=GST_TRACER:7 QT_QPA_PLATFORM=offscreen build/bench/soak_media
//     [--cycles N] [--types wav,mid,avi,mpg,mov,asf] [--samples build/samples/media] 2> leaks.log
//   grep -c 'object-alive, type-name=(string)G' leaks.log
// (defaults: 1000 cycles of all six, samples written afresh). Each object-alive line is one
// object left alive; GLib also warns "Leaks detected" when there is any. With --samples the
// files the build made are played and nothing is encoded in the run: the MPEG encoder used
// to write the sample keeps one caps object of its own alive.
#include <gst/gst.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "controls/PictureBox.h"
#include "media/EngineFactory.h"
#include "media/Playback.h"
#include "media/PlayerControl.h"
#include "tests/support/ProcessMemory.h"
#include "tools/samples/Samples.h"

namespace {

using velmira::DispatchId;

std::string writeSample(const std::string& type, const std::string& path) {
    using velmira::samples::VideoContainer;
    if (type == "wav") {
        return velmira::samples::writeChimeWav(path, 1.0);
    }
    if (type == "mid") {
        return velmira::samples::writeMidi(path);
    }
    const VideoContainer container = type == "avi"   ? VideoContainer::Avi
                                     : type == "mpg" ? VideoContainer::Mpeg
                                     : type == "mov" ? VideoContainer::QuickTime
                                                     : VideoContainer::Asf;
    return velmira::samples::writeVideo(path, container, type == "mpg" ? 352 : 160, type == "mpg" ? 288 : 120,
                                        15);
}

struct Cycles {
    int played = 0;
    int failed = 0;
};

// One cycle: open and play as a double-click does, wait until it plays (or fails), close.
bool cycle(velmira::PlayerControl& player, const velmira::PictureBox& display, const QString& file) {
    player.setDispatchProperty(DispatchId::Command, QStringLiteral("Close"));
    player.setDispatchProperty(DispatchId::FileName, file);
    if (const auto device = velmira::Playback::deviceTypeFor(file)) {
        player.setDispatchProperty(DispatchId::DeviceType, *device);
    }
    player.setDispatchProperty(DispatchId::DisplayWindow,
                               QVariant::fromValue<std::int32_t>(display.handle()));
    player.setDispatchProperty(DispatchId::Command, QStringLiteral("Open"));
    player.setDispatchProperty(DispatchId::Command, QStringLiteral("Play"));
    const bool playing = QTest::qWaitFor(
        [&] {
            return !player.deviceOpen() || player.atEnd() ||
                   (player.engineState() == velmira::EngineState::Playing &&
                    player.dispatchProperty(DispatchId::Position).toInt() > 0);
        },
        10000);
    const bool ok = playing && player.deviceOpen();
    player.setDispatchProperty(DispatchId::Command, QStringLiteral("Close"));
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    int cycles = 1000;
    std::string types = "wav,mid,avi,mpg,mov,asf";
    QString samplesFolder;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--cycles") == 0) {
            cycles = std::atoi(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--types") == 0) {
            types = argv[i + 1];
        } else if (std::strcmp(argv[i], "--samples") == 0) {
            samplesFolder = QString::fromLocal8Bit(argv[i + 1]);
        }
    }
    int failures = 0;
    {
        QApplication application(argc, argv);
        QTemporaryDir folder;
        auto window = std::make_unique<QWidget>();
        auto* display = new velmira::PictureBox(window.get(), velmira::PersistentImage::On);
        display->setGeometry(0, 0, 321, 265);
        display->resizeImage();
        auto* player = new velmira::PlayerControl(window.get(), velmira::AudioOutput::Silent);
        player->setGeometry(0, 270, 274, 49);
        player->setDispatchProperty(DispatchId::NotifyInterval, 100);
        window->show();
        std::printf("resident at start: %ld kB\n", velmira::test::residentKilobytes());
        std::size_t from = 0;
        while (from <= types.size()) {
            const std::size_t comma = std::min(types.find(',', from), types.size());
            const std::string type = types.substr(from, comma - from);
            from = comma + 1;
            const std::string name = type == "wav"   ? "chime.wav"
                                     : type == "mid" ? "tune.mid"
                                                     : "clip." + type;
            const std::string path = samplesFolder.isEmpty()
                                         ? folder.filePath(QString::fromStdString(name)).toStdString()
                                         : samplesFolder.toStdString() + "/" + name;
            if (const std::string failure = samplesFolder.isEmpty() ? writeSample(type, path) : std::string();
                !failure.empty()) {
                std::printf("%s: cannot write the sample: %s\n", type.c_str(), failure.c_str());
                ++failures;
                continue;
            }
            const QString file = QString::fromStdString(path);
            QElapsedTimer clock;
            clock.start();
            Cycles done;
            long before = 0;
            for (int i = 0; i < cycles; ++i) {
                (cycle(*player, *display, file) ? done.played : done.failed)++;
                if (i == 0) {
                    before = velmira::test::residentKilobytes();
                }
            }
            QCoreApplication::processEvents();
            std::printf(
                "%s: %d cycles in %.1f s, %d played, %d failed; resident after the first %ld kB, after the "
                "last %ld kB\n",
                type.c_str(), cycles, double(clock.elapsed()) / 1000.0, done.played, done.failed, before,
                velmira::test::residentKilobytes());
            std::fflush(stdout);
            failures += done.failed;
        }
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        std::printf("resident at the end: %ld kB\n", velmira::test::residentKilobytes());
    }
    // Everything is closed: whatever GStreamer still holds now is reported by the tracer.
    velmira::waitForMediaTeardowns(10000);
    gst_deinit();
    return failures == 0 ? 0 : 1;
}
