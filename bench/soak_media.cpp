// A soak of the window as a user plays media with it: each file of the media list is
// double-clicked after the one before has played to its end, cycling through every kind of
// sample, the files of the given corpus folders and a set of hostile files (playlists and
// reference movies that point elsewhere, cut and damaged copies, a file that is no media).
// Every few files the next is double-clicked while one still plays, and now and then the
// panel is closed and opened again with the button. At the end every pipeline is torn down
// and GStreamer shut down, so that the sanitizers' leak check and GStreamer's leaks tracer
// see what is left.
//   QT_QPA_PLATFORM=offscreen build/bench/soak_media [--opens N] [--corpus DIR]...
//     [--during-playback-every K] [--toggle-every T]
// (defaults: 2000 opens, a double-click during playback every 5th file, the panel toggled
// every 37th). It prints a line every 100 opens and a last line with the opens, how each
// ended, and the resident memory of the first and the last hundred opens; the exit status
// is not zero when a file never answered. Run it under the sanitizers from their builds
// (cmake --build build-asan --target soak_media), and in the normal build with glibc's heap
// checks: MALLOC_CHECK_=3 GLIBC_TUNABLES=glibc.malloc.perturb=165.
#include <gst/gst.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "app/Form1.h"
#include "base/Messages.h"
#include "controls/CommandButton.h"
#include "controls/FileList.h"
#include "media/EngineFactory.h"
#include "media/PlayerControl.h"
#include "tests/support/ProcessMemory.h"
#include "tools/samples/Samples.h"

namespace {

using velmira::DispatchId;
using velmira::samples::VideoContainer;

bool writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray bigEndian32(quint32 value) {
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i) {
        bytes[i] = char((value >> (24 - 8 * i)) & 0xFF);
    }
    return bytes;
}

QByteArray atom(const char* type, const QByteArray& body) {
    return bigEndian32(quint32(8 + body.size())) + QByteArray(type, 4) + body;
}

// A QuickTime reference movie: no media of its own, only where to find some.
QByteArray referenceMovie(const QByteArray& url) {
    const QByteArray target = url + '\0';
    return atom("moov",
                atom("rmra", atom("rmda", atom("rdrf", bigEndian32(0) + QByteArray("url ", 4) +
                                                           bigEndian32(quint32(target.size())) + target))));
}

QByteArray playlist(const QByteArray& segment) {
    return "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10.0,\n" + segment + "\n#EXT-X-ENDLIST\n";
}

// Writes the folder the window plays from: the samples, short so that a run gets through
// many opens, the hostile set, and damaged copies of the samples. Empty on success.
std::string writeFolder(const QDir& folder) {
    const auto at = [&](const char* name) {
        return folder.filePath(QString::fromLatin1(name)).toStdString();
    };
    for (const std::string& failure : {
             velmira::samples::writeChimeWav(at("kiken.wav"), 0.3),
             velmira::samples::writeChimeWav(at("chime.wav"), 0.5),
             velmira::samples::writeMidi(at("tune.mid")),
             velmira::samples::writeVideo(at("clip.avi"), VideoContainer::Avi, 160, 120, 8),
             velmira::samples::writeVideo(at("clip.mpg"), VideoContainer::Mpeg, 352, 288, 12),
             velmira::samples::writeVideo(at("clip.mov"), VideoContainer::QuickTime, 160, 120, 8),
             velmira::samples::writeVideo(at("clip.asf"), VideoContainer::Asf, 160, 120, 8),
         }) {
        if (!failure.empty()) {
            return failure;
        }
    }
    const std::vector<std::pair<const char*, QByteArray>> hostile{
        {"hostile_reference_http.mov", referenceMovie("http://127.0.0.1:9/secret.mov")},
        {"hostile_reference_file.mov", referenceMovie("chime.wav")},
        {"hostile_playlist_remote.avi", playlist("http://127.0.0.1:9/secret.ts")},
        {"hostile_playlist_local.avi", playlist("chime.wav")},
        {"hostile_text.mpg", "This is not a film.\n"},
        {"hostile_empty.wav", QByteArray()},
    };
    for (const auto& [name, bytes] : hostile) {
        if (!writeAll(folder.filePath(QString::fromLatin1(name)), bytes)) {
            return std::string("cannot write ") + name;
        }
    }
    // Each sample cut short, and with bytes overwritten in its middle.
    for (const char* name : {"chime.wav", "tune.mid", "clip.avi", "clip.mpg", "clip.mov", "clip.asf"}) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        if (!file.open(QIODevice::ReadOnly)) {
            return std::string("cannot read ") + name;
        }
        const QByteArray whole = file.readAll();
        QByteArray damaged = whole;
        for (qsizetype i = damaged.size() / 2; i < std::min(damaged.size(), damaged.size() / 2 + 64); ++i) {
            damaged[i] = char(0xA5 ^ i);
        }
        if (!writeAll(folder.filePath(QStringLiteral("cut_") + QString::fromLatin1(name)),
                      whole.left(whole.size() / 2)) ||
            !writeAll(folder.filePath(QStringLiteral("damaged_") + QString::fromLatin1(name)), damaged)) {
            return std::string("cannot write the damaged copies of ") + name;
        }
    }
    return {};
}

// The files of a corpus folder that the media list shows, copied in under names of their own.
int copyCorpus(const QString& from, const QDir& into) {
    int copied = 0;
    const QStringList kinds{QStringLiteral("*.wav"), QStringLiteral("*.avi"), QStringLiteral("*.mpg"),
                            QStringLiteral("*.mov"), QStringLiteral("*.asf"), QStringLiteral("*.mid")};
    for (const QFileInfo& file : QDir(from).entryInfoList(kinds, QDir::Files | QDir::Readable, QDir::Name)) {
        if (QFile::copy(file.filePath(),
                        into.filePath(QStringLiteral("corpus_%1_").arg(copied) + file.fileName()))) {
            ++copied;
        }
    }
    return copied;
}

enum class Ending { End, Failed, Interrupted, NoAnswer };

struct Tally {
    std::map<Ending, int> endings;
    long firstHundredPeak = 0;  // the highest resident memory seen in the first hundred opens
    long lastHundredPeak = 0;   // and in the last hundred
};

}  // namespace

int main(int argc, char** argv) {
    int opens = 2000;
    int duringPlaybackEvery = 5;
    int toggleEvery = 37;
    QStringList corpora;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--opens") == 0) {
            opens = std::atoi(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--corpus") == 0) {
            corpora << QString::fromLocal8Bit(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--during-playback-every") == 0) {
            duringPlaybackEvery = std::max(1, std::atoi(argv[i + 1]));
        } else if (std::strcmp(argv[i], "--toggle-every") == 0) {
            toggleEvery = std::max(1, std::atoi(argv[i + 1]));
        } else {
            std::fprintf(stderr, "unknown argument %s\n", argv[i]);
            return 2;
        }
    }
    Tally tally;
    {
        QApplication application(argc, argv);
        QTemporaryDir temp;
        const QDir folder(temp.path());
        if (const std::string failure = writeFolder(folder); !failure.empty()) {
            std::printf("cannot write the soak's files: %s\n", failure.c_str());
            return 1;
        }
        int corpusFiles = 0;
        for (const QString& corpus : corpora) {
            corpusFiles += copyCorpus(corpus, folder);
        }
        // The window plays kiken.wav of the folder it was started in, and lists that folder.
        QDir::setCurrent(folder.path());
        velmira::Form1 window(velmira::AudioOutput::Silent);
        window.resize(800, 600);
        window.show();
        window.Command1->click();
        velmira::FileList& files = *window.File1;
        velmira::PlayerControl& player = *window.MMControl1;
        const QStringList names = files.fileNames();
        std::printf("%lld files in the list (%d from the corpus), resident at start %ld kB\n",
                    static_cast<long long>(names.size()), corpusFiles, velmira::test::residentKilobytes());
        std::fflush(stdout);
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < opens; ++i) {
            if (i > 0 && i % toggleEvery == 0) {
                // Closed with the player; opened again, it plays kiken.wav.
                window.Command1->click();
                QTest::qWait(20);
                window.Command1->click();
            }
            const QString& name = names[i % names.size()];
            files.setSelectedIndex(int(files.fileNames().indexOf(name)));
            window.File1_DblClick();
            const bool interrupt = (i + 1) % duringPlaybackEvery == 0;
            const bool answered = QTest::qWaitFor(
                [&] {
                    if (!player.deviceOpen() || player.atEnd()) {
                        return true;
                    }
                    return interrupt && player.engineState() == velmira::EngineState::Playing &&
                           player.dispatchProperty(DispatchId::Position).toInt() > 0;
                },
                30000);
            const Ending ending = !answered              ? Ending::NoAnswer
                                  : player.atEnd()       ? Ending::End
                                  : !player.deviceOpen() ? Ending::Failed
                                                         : Ending::Interrupted;
            tally.endings[ending]++;
            if (ending == Ending::NoAnswer) {
                std::printf("open %d: %s never ended or failed: %s\n", i + 1, qPrintable(name),
                            qPrintable(player.statusText()));
            }
            const long resident = velmira::test::residentKilobytes();
            if (i < 100) {
                tally.firstHundredPeak = std::max(tally.firstHundredPeak, resident);
            }
            if (i >= opens - 100) {
                tally.lastHundredPeak = std::max(tally.lastHundredPeak, resident);
            }
            if ((i + 1) % 100 == 0) {
                std::printf("%d opens in %.0f s, resident %ld kB\n", i + 1, double(clock.elapsed()) / 1000.0,
                            resident);
                std::fflush(stdout);
            }
        }
        window.Command1->click();
    }
    // Everything is closed: what GStreamer still holds now is the leak check's to report.
    const bool tornDown = velmira::waitForMediaTeardowns(20000);
    gst_deinit();
    const auto count = [&](Ending ending) { return tally.endings.count(ending) ? tally.endings[ending] : 0; };
    std::printf(
        "soak: %d opens, %d played to the end, %d refused or failed, %d double-clicked during playback, %d "
        "never answered; resident peak %ld kB in the first hundred opens, %ld kB in the last; %s\n",
        opens, count(Ending::End), count(Ending::Failed), count(Ending::Interrupted), count(Ending::NoAnswer),
        tally.firstHundredPeak, tally.lastHundredPeak,
        tornDown ? "every pipeline torn down" : "a pipeline still tearing down");
    return count(Ending::NoAnswer) == 0 && tornDown ? 0 : 1;
}
