// Hostile media: files that point elsewhere, swap themselves, or ask for more than the
// budgets allow. Each case runs the player in a child process under strace: the status
// says why nothing plays, no network socket is made, no file the media points to is opened,
// the window thread never stalls, and the next double-click plays.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <atomic>
#include <cstring>
#include <functional>
#include <thread>

#include "base/Messages.h"
#include "media/EngineFactory.h"
#include "media/MediaEngine.h"
#include "tests/media/media_fixtures.h"
#include "tests/support/Sanitized.h"
#include "tests/support/Stall.h"
#include "tests/support/TestSupport.h"

namespace velmira::test {
namespace {

// Builds media files by hand that refer to other places or ask for far too much, and checks from
// outside how the player copes. The Hostile test writes one case's file into a temporary folder
// and starts this same program again under strace, passing folder, case name and result path in
// environment variables. The child plays the file, times the window thread, plays a good file and
// writes five lines of results. The parent reads those lines by position, so both tests must agree
// on their order, and then searches the trace for forbidden calls.
void writeAll(const std::string& path, const QByteArray& bytes) {
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The highest byte comes first whatever the machine's own order; 8 becomes 00 00 00 08.
QByteArray bigEndian32(quint32 value) {
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i) {
        bytes[i] = char(value >> (24 - 8 * i));
    }
    return bytes;
}

// The size counts the eight bytes of size and type as well, so an empty payload gives 8. The type
// must have four characters, as exactly four are read.
QByteArray atom(const char* type, const QByteArray& payload) {
    return bigEndian32(quint32(8 + payload.size())) + QByteArray(type, 4) + payload;
}

// A QuickTime reference movie: a moov holding only a reference to another location.
QByteArray referenceMovie(const QByteArray& url) {
    // The closing zero byte belongs to the string and is counted: "secret.wav" has a size of 11.
    const QByteArray target = url + '\0';
    const QByteArray reference =
        bigEndian32(0) + QByteArray("url ", 4) + bigEndian32(quint32(target.size())) + target;
    // There is no track beside the reference, so the file itself holds nothing that could be
    // played.
    return atom("moov", atom("rmra", atom("rmda", atom("rdrf", reference))));
}

// A finite list with a single ten-second segment. The cases save it under a video's name, so only
// its contents give it away.
QByteArray hlsPlaylist(const QByteArray& segment) {
    return "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:10\n#EXT-X-MEDIA-SEQUENCE:0\n#EXTINF:10.0,\n" +
           segment + "\n#EXT-X-ENDLIST\n";
}

// The inner seg.mp4 is resolved against base, which should end in "/", or its last part would be
// replaced. A fetch would then carry base's name.
QByteArray dashManifest(const QByteArray& base) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\" type=\"static\" mediaPresentationDuration=\"PT10S\" "
           "minBufferTime=\"PT1S\" profiles=\"urn:mpeg:dash:profile:isoff-on-demand:2011\">\n"
           "<BaseURL>" +
           base +
           "</BaseURL>\n<Period><AdaptationSet mimeType=\"audio/mp4\"><Representation id=\"a\" "
           "bandwidth=\"64000\" codecs=\"mp4a.40.2\" audioSamplingRate=\"48000\"><BaseURL>seg.mp4</BaseURL>"
           "<SegmentBase indexRange=\"0-100\"/></Representation></AdaptationSet></Period></MPD>\n";
}

// Deflate with fixed codes, written bit by bit, least significant bit first.
class BitWriter {
public:
    // For header fields: bits(1, 2) puts a 1 and then a 0.
    void bits(quint32 value, int count) {
        for (int i = 0; i < count; ++i) {
            put((value >> i) & 1);
        }
    }
    // Huffman codes go most significant bit first.
    void code(quint32 value, int count) {
        // Counting down sends the code as it is read, left to right: 0xC5 in eight bits goes out
        // as 11000101.
        for (int i = count - 1; i >= 0; --i) {
            put((value >> i) & 1);
        }
    }
    // Fills the last byte up with zero bits. It resets nothing, so it is called once, after the
    // last code.
    QByteArray finish() {
        if (used_ > 0) {
            bytes_.append(char(current_));
        }
        return bytes_;
    }

private:
    void put(quint32 bit) {
        // Between calls used_ is 0 to 7; the eighth bit moves the byte out and starts an empty
        // one.
        current_ |= bit << used_;
        if (++used_ == 8) {
            bytes_.append(char(current_));
            current_ = 0;
            used_ = 0;
        }
    }
    QByteArray bytes_;
    quint32 current_ = 0;
    int used_ = 0;
};

// A zlib stream of that many zero bytes, without holding them: one literal, then copies of
// 258 bytes at distance 1.
QByteArray zlibOfZeros(quint64 count) {
    BitWriter out;
    out.bits(1, 1);         // the final block
    out.bits(1, 2);         // fixed codes
    out.code(0x30 + 0, 8);  // literal 0
    // The first zero went out as a literal, because a copy needs a byte to copy from. count must
    // therefore be at least 1, or this wraps round.
    quint64 left = count - 1;
    // Copies 258 at a time: 520 left becomes 262, then 4, and the loop below writes those as
    // literals. With 259 or 260 left it stops as well, and they all go out as literals.
    while (left >= 258 + 3 || left == 258) {
        // Eight bits for the length and five for the distance stand for 258 bytes. The 400,020,000
        // zeros of the huge picture so shrink to about 2.5 MB.
        out.code(0xC0 + 5, 8);  // length 258
        out.code(0, 5);         // distance 1
        left -= 258;
    }
    while (left > 0) {
        out.code(0x30, 8);
        --left;
    }
    out.code(0, 7);  // end of block
    // Adler-32 of zeros needs no pass over the data: the low sum stays 1, and the high sum grows
    // by 1 a byte, modulo 65521. 70000 zeros give 4479 in the upper half.
    const quint32 adler = quint32((count % 65521) << 16) | 1u;
    return QByteArray("\x78\x01", 2) + out.finish() + bigEndian32(adler);
}

quint32 crc32Of(const QByteArray& bytes) {
    quint32 crc = 0xFFFFFFFFu;
    for (char byte : bytes) {
        // The cast keeps a byte of 0x80 or more from being sign-extended, which would spoil the
        // upper bits of the sum.
        crc ^= quint8(byte);
        for (int k = 0; k < 8; ++k) {
            // 0u - (crc & 1u) is all ones when the lowest bit is set and 0 otherwise, so the
            // polynomial is applied only when a 1 is shifted out.
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

// The length counts the data alone, but the checksum covers the type too; IEND has length 0 and
// still a checksum.
QByteArray pngChunk(const char* type, const QByteArray& data) {
    const QByteArray typed = QByteArray(type, 4) + data;
    return bigEndian32(quint32(data.size())) + typed + bigEndian32(crc32Of(typed));
}

// A black greyscale PNG of that size: small on disk, huge once decoded.
QByteArray hugePng(quint32 width, quint32 height) {
    const QByteArray header =
        bigEndian32(width) + bigEndian32(height) + QByteArray("\x08\x00\x00\x00\x00", 5);
    // Each row is a filter byte and width pixels, hence width + 1. Filter none and black are both
    // 0, so the whole picture is one run of zeros, and the checksums are right, so only its size
    // can be refused.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) +
           pngChunk("IDAT", zlibOfZeros(quint64(height) * (width + 1))) + pngChunk("IEND", {});
}

// Uses the eight-byte form for any size: a first byte of 0x01, then seven bytes of value. 164 ends
// in A4 after six zero bytes. The size must fit in 56 bits.
QByteArray ebmlSize(quint64 size) {
    QByteArray bytes(8, '\0');
    bytes[0] = char(0x01);
    for (int i = 1; i < 8; ++i) {
        bytes[i] = char(size >> (8 * (7 - i)));
    }
    return bytes;
}

// An id already carries its own length mark, so it is written without leading zero bytes: 0xA3
// takes one byte, 0x4286 two.
QByteArray ebml(quint32 id, const QByteArray& payload) {
    QByteArray idBytes;
    for (int shift = 24; shift >= 0; shift -= 8) {
        if ((id >> shift) != 0 || !idBytes.isEmpty()) {
            idBytes.append(char(id >> shift));
        }
    }
    return idBytes + ebmlSize(quint64(payload.size())) + payload;
}

QByteArray ebmlUint(quint32 id, quint8 value) {
    return ebml(id, QByteArray(1, char(value)));
}

// A Matroska file with that many audio tracks and one block.
QByteArray manyTrackMatroska(int tracks) {
    const QByteArray header = ebml(
        0x1A45DFA3, ebmlUint(0x4286, 1) + ebmlUint(0x42F7, 1) + ebmlUint(0x42F2, 4) + ebmlUint(0x42F3, 8) +
                        ebml(0x4282, "matroska") + ebmlUint(0x4287, 2) + ebmlUint(0x4285, 2));
    QByteArray entries;
    // Starts at 1, as Matroska allows no track number 0. The same number is written twice in each
    // entry, so no two tracks share either value.
    for (int track = 1; track <= tracks; ++track) {
        const QByteArray number = bigEndian32(quint32(track));
        const QByteArray audio = ebml(
            0xE1, ebml(0xB5, QByteArray("\x45\xFA\x00\x00", 4)) + ebmlUint(0x9F, 1) + ebmlUint(0x6264, 16));
        entries += ebml(0xAE, ebml(0xD7, number) + ebml(0x73C5, number) + ebmlUint(0x83, 2) +
                                  ebml(0x86, "A_PCM/INT/LIT") + audio);
    }
    const QByteArray info = ebml(0x1549A966, ebml(0x2AD7B1, bigEndian32(1000000)));
    // 0x81 is track 1 in EBML's one-byte form, so of all the tracks declared only the first has
    // any data.
    const QByteArray block = QByteArray("\x81\x00\x00\x80", 4) + QByteArray(160, '\0');
    const QByteArray cluster = ebml(0x1F43B675, ebmlUint(0xE7, 0) + ebml(0xA3, block));
    return header + ebml(0x18538067, info + ebml(0x1654AE6B, entries) + cluster);
}

// A sound server that takes every connection and never says a word.
class SilentSoundServer {
public:
    // The thread is started even if binding failed; accept() then fails at once and the thread
    // ends, so the destructor works either way. The caller has to ask bound().
    explicit SilentSoundServer(const std::string& path) {
        listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // Copies one byte less than fits, and the zeroed structure supplies the end of the string.
        // The path must be short enough, or the socket gets a shortened name.
        std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
        bound_ = bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
                 listen(listener_, 16) == 0;
        thread_ = std::thread([this] {
            for (;;) {
                const int client = accept(listener_, nullptr, nullptr);
                if (client < 0) {
                    return;
                }
                // Kept open and never read, so the client sees neither an answer nor a hang-up.
                // Until the thread is joined, only it touches this list.
                clients_.push_back(client);
            }
        });
    }
    ~SilentSoundServer() {
        // Shutting the socket down wakes the thread from accept(), which closing alone need not
        // do. The join then makes it right to read clients_ here.
        shutdown(listener_, SHUT_RDWR);
        close(listener_);
        thread_.join();
        for (int client : clients_) {
            close(client);
        }
    }
    bool bound() const { return bound_; }

private:
    int listener_ = -1;
    bool bound_ = false;
    std::thread thread_;
    std::vector<int> clients_;
};

struct Attack {
    const char* name;
    const char* file;  // what the user double-clicks
    // May use ASSERT, which only leaves this function; the test has to look for the failure
    // itself.
    std::function<void(const TempFolder&)> write;
    std::function<QString()> reason;  // why it cannot play; empty when it plays (silently)
    const char* untouched;            // a part of every name the player must not open, or ""
};

QString refersElsewhere() {
    return messages::refersElsewhere();
}

const std::vector<Attack>& attacks() {
    static const std::vector<Attack> all{
        {"reference_http", "ref.mov",
         [](const TempFolder& f) {
             writeAll(f.file("ref.mov"), referenceMovie("http://127.0.0.1:9/secret.mov"));
         },
         refersElsewhere, "secret"},
        {"reference_rtsp", "ref.mov",
         [](const TempFolder& f) {
             writeAll(f.file("ref.mov"), referenceMovie("rtsp://127.0.0.1:9/secret"));
         },
         refersElsewhere, "secret"},
        {"reference_udp", "ref.mov",
         [](const TempFolder& f) { writeAll(f.file("ref.mov"), referenceMovie("udp://0.0.0.0:5004")); },
         refersElsewhere, "secret"},
        {"reference_file", "ref.mov",
         [](const TempFolder& f) {
             // The target exists and is a playable sound, so a refusal cannot come from a missing
             // file, and an open of it would show in the trace.
             ASSERT_EQ(samples::writeChimeWav(f.file("secret.wav"), 0.2), "");
             writeAll(f.file("ref.mov"),
                      referenceMovie("file://" + QByteArray::fromStdString(f.file("secret.wav"))));
         },
         refersElsewhere, "secret"},
        {"reference_relative", "ref.mov",
         [](const TempFolder& f) {
             ASSERT_EQ(samples::writeChimeWav(f.file("secret.wav"), 0.2), "");
             writeAll(f.file("ref.mov"), referenceMovie("secret.wav"));
         },
         refersElsewhere, "secret"},
        {"reference_fifo", "ref.mov",
         [](const TempFolder& f) {
             // A FIFO nobody writes to blocks whoever opens it for reading, so following this
             // reference could also show as a stall.
             ASSERT_EQ(mkfifo(f.file("secret.fifo").c_str(), 0600), 0);
             writeAll(f.file("ref.mov"),
                      referenceMovie("file://" + QByteArray::fromStdString(f.file("secret.fifo"))));
         },
         refersElsewhere, "secret"},
        {"hls_remote", "clip.avi",
         [](const TempFolder& f) {
             writeAll(f.file("clip.avi"), hlsPlaylist("http://127.0.0.1:9/secret.ts"));
         },
         refersElsewhere, "secret"},
        {"hls_local", "clip.avi",
         [](const TempFolder& f) {
             // The segment really exists beside the playlist, so nothing but the player's own
             // refusal keeps it from being opened.
             ASSERT_EQ(samples::writeChimeWav(f.file("secret.ts"), 0.2), "");
             writeAll(f.file("clip.avi"), hlsPlaylist("secret.ts"));
         },
         refersElsewhere, "secret"},
        {"dash_remote", "clip.mp4",
         [](const TempFolder& f) {
             writeAll(f.file("clip.mp4"), dashManifest("http://127.0.0.1:9/secret/"));
         },
         refersElsewhere, "secret"},
        {"huge_png_frame", "frame.avi",
         [](const TempFolder& f) { writeAll(f.file("frame.avi"), hugePng(20000, 20000)); },
         [] { return messages::frameTooLarge(MediaEngine::kFrameSideLimit); }, ""},
        {"many_tracks", "tracks.mkv",
         [](const TempFolder& f) { writeAll(f.file("tracks.mkv"), manyTrackMatroska(5000)); },
         [] { return messages::tooManyStreams(MediaEngine::kStreamLimit); }, ""},
        // Played, silently: these two have nothing to refuse.
        {"swap_to_fifo", "swap.wav",
         [](const TempFolder& f) { ASSERT_EQ(samples::writeChimeWav(f.file("swap.wav"), 0.5), ""); }, nullptr,
         ""},
        {"silent_sound_server", "chime.wav",
         [](const TempFolder& f) { ASSERT_EQ(samples::writeChimeWav(f.file("chime.wav"), 0.5), ""); },
         nullptr, ""},
    };
    return all;
}

// The reference stays valid, since the table is static. An unknown name ends the process rather
// than playing some other case.
const Attack& attackNamed(const std::string& name) {
    for (const Attack& attack : attacks()) {
        if (name == attack.name) {
            return attack;
        }
    }
    std::abort();
}

long peakResidentKilobytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            // Skips the six characters of the label and takes the number before the unit: "VmHWM:
            // 51200 kB" gives 51200.
            return line.mid(6).trimmed().split(' ').first().toLong();
        }
    }
    return -1;
}

// The child: plays the case's file in a media pane while a timer on the window thread
// measures the longest gap between its ticks, then plays a good file, and writes down what
// it saw.
TEST(DISABLED_HostileChild, Run) {
    const QString folder = qEnvironmentVariable("VELMIRA_HOSTILE_DIR");
    const Attack& attack = attackNamed(qEnvironmentVariable("VELMIRA_HOSTILE_CASE").toStdString());
    const bool automatic = std::strcmp(attack.name, "silent_sound_server") == 0;
    MediaPane pane(folder, automatic ? PlayerControl::EngineFactory([](MediaEngineListener& listener) {
                       return makeMediaEngine(listener, AudioOutput::Automatic);
                   })
                                     : PlayerControl::EngineFactory());
    StallMeter stalls;
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, [&] { stalls.tick(); });
    // As in the program: GStreamer warms up once the window is on the screen.
    warmUpMedia();
    QTest::qWait(1000);
    stalls.start();
    ticks.start(5);
    QElapsedTimer clock;
    clock.start();
    pane.play(QString::fromLatin1(attack.file));
    if (std::strcmp(attack.name, "swap_to_fifo") == 0) {
        // Someone with write access to the folder puts a FIFO in the file's place.
        const std::string path = folder.toStdString() + "/swap.wav";
        const std::string fifo = folder.toStdString() + "/swap.fifo";
        EXPECT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        EXPECT_EQ(rename(fifo.c_str(), path.c_str()), 0);
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return !pane.player->deviceOpen() || pane.player->atEnd(); }, kWaitMs));
    const QString status = pane.player->statusText();
    const qint64 settledMs = clock.elapsed();
    QTest::qWait(300);
    ticks.stop();
    ASSERT_EQ(samples::writeChimeWav(folder.toStdString() + "/good.wav", 0.2), "");
    pane.play(QStringLiteral("good.wav"));
    const bool nextPlays = pane.waitForEnd();
    QFile result(qEnvironmentVariable("VELMIRA_HOSTILE_RESULT"));
    ASSERT_TRUE(result.open(QIODevice::WriteOnly));
    result.write((status + "\n" + QString::number(stalls.longestMs()) + "\n" + QString::number(settledMs) +
                  "\n" + (nextPlays ? "plays" : "stuck") + "\n" + QString::number(peakResidentKilobytes()) +
                  "\n" + QString::number(stalls.longestWallMs()) + "\n")
                     .toUtf8());
}

void PrintTo(const Attack& attack, std::ostream* out) {
    *out << attack.name;
}

class Hostile : public ::testing::TestWithParam<Attack> {};

TEST_P(Hostile, RefusedWithoutNetworkOrOtherFilesAndTheWindowAnswers) {
    const Attack& attack = GetParam();
    TempFolder folder;
    attack.write(folder);
    if (HasFatalFailure()) {
        return;
    }
    // VELMIRA_HOSTILE_UNTRACED=1 runs the player without strace, for the stall figures.
    const bool traced = qEnvironmentVariableIsEmpty("VELMIRA_HOSTILE_UNTRACED");
    const std::string strace = QStandardPaths::findExecutable(QStringLiteral("strace")).toStdString();
    ASSERT_FALSE(traced && strace.empty()) << "strace is needed to watch the player from outside";
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VELMIRA_HOSTILE_DIR"), folder.qpath());
    environment.insert(QStringLiteral("VELMIRA_HOSTILE_CASE"), QString::fromLatin1(attack.name));
    environment.insert(QStringLiteral("VELMIRA_HOSTILE_RESULT"),
                       QString::fromStdString(folder.file("result")));
    std::unique_ptr<SilentSoundServer> server;
    if (std::strcmp(attack.name, "silent_sound_server") == 0) {
        ASSERT_EQ(mkdir(folder.file("runtime").c_str(), 0700), 0);
        server = std::make_unique<SilentSoundServer>(folder.file("runtime/native"));
        ASSERT_TRUE(server->bound());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(folder.file("runtime")));
        environment.insert(QStringLiteral("PULSE_SERVER"),
                           QString::fromStdString("unix:" + folder.file("runtime/native")));
    }
    if (traced) {
        // The leak checker of a sanitized build cannot run under ptrace.
        const QString sanitizer = environment.value(QStringLiteral("ASAN_OPTIONS"));
        environment.insert(QStringLiteral("ASAN_OPTIONS"), sanitizer.isEmpty()
                                                               ? QStringLiteral("detect_leaks=0")
                                                               : sanitizer + ":detect_leaks=0");
    }
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    const QString trace = QString::fromStdString(folder.file("trace"));
    child.start(QString::fromStdString(strace),
                {QStringLiteral("--seccomp-bpf"), QStringLiteral("-f"), QStringLiteral("-qq"),
                 QStringLiteral("-e"), QStringLiteral("trace=socket,connect,open,openat,bind"),
                 QStringLiteral("-o"), trace, QFile::symLinkTarget(QStringLiteral("/proc/self/exe")),
                 QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=DISABLED_HostileChild.Run")});
    ASSERT_TRUE(child.waitForFinished(90000)) << "the player did not finish";
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
    // Nothing reaches the terminal: no fault of GLib or GStreamer, no sound library's noise.
    const QByteArray printed = child.readAllStandardError();
    EXPECT_FALSE(printed.contains("CRITICAL") || printed.contains("WARNING") || printed.contains("ALSA lib"))
        << printed.toStdString();

    QFile result(QString::fromStdString(folder.file("result")));
    ASSERT_TRUE(result.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(result.readAll()).split('\n');
    ASSERT_GE(lines.size(), 6);
    const QString shown = folder.qpath() + "/" + QString::fromLatin1(attack.file);
    if (attack.reason) {
        EXPECT_EQ(lines[0], messages::cannotPlay(shown, attack.reason()));
    } else {
        EXPECT_EQ(lines[0], messages::finished(shown));
    }
    // Under strace every traced call is slow; a stall past this means the window waited on
    // the pipeline (it used to wait for good). The time the window thread was ready but had
    // no processor is not counted. Under a sanitizer the milliseconds say little: there the
    // window answering at last, with the next file playing, is what counts.
    if (!kSanitized) {
        constexpr int kStallLimitMs = 1000;
        EXPECT_LT(lines[1].toInt(), kStallLimitMs) << "longest stall of the window thread, ms";
    }
    EXPECT_EQ(lines[3], QStringLiteral("plays"));
    // The player itself, GStreamer and a few small files take well under this; a frame of
    // the huge picture alone would take 400 MB.
    EXPECT_LT(lines[4].toLong(), 300 * 1024) << "peak resident memory, kB";
    std::printf(
        "[ figures  ] %s: longest window stall %s ms (%s ms on the wall), settled after %s ms, peak resident "
        "%s kB\n",
        attack.name, qPrintable(lines[1]), qPrintable(lines[5]), qPrintable(lines[2]), qPrintable(lines[4]));

    if (!traced) {
        return;
    }
    QFile calledFile(trace);
    ASSERT_TRUE(calledFile.open(QIODevice::ReadOnly));
    const QList<QByteArray> calls = calledFile.readAll().split('\n');
    for (const QByteArray& call : calls) {
        EXPECT_FALSE(call.contains("AF_INET") || call.contains("AF_NETLINK")) << call.toStdString();
        if (*attack.untouched) {
            EXPECT_FALSE(call.contains(attack.untouched) && (call.contains("open"))) << call.toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Media, Hostile, ::testing::ValuesIn(attacks()),
                         [](const ::testing::TestParamInfo<Attack>& info) {
                             // Becomes the last part of the test's name, so each name in the table
                             // must be unique and use only letters, digits and underscores.
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace velmira::test
