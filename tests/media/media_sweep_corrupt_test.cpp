// Damaged media of every type, opened and played as a double-click does: each file is cut
// short at many points and has bits flipped in seeded variants. Every one must give up with
// a message or play to its end in time, without a crash, without GLib or GStreamer
// complaining, and without memory running away.

#include <glib.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <vector>

#include "base/Messages.h"
#include "media/Playback.h"
#include "tests/media/media_fixtures.h"
#include "tests/support/Sanitized.h"

namespace velmira::test {
namespace {

// Under the sanitizers every variant costs several times as much: a spread of fewer. Every
// allocation is traced there, and opening a file takes most of a second on this thread,
// which the players opening at the same moment would wait for: two at once. There a
// variant only has to be answered at last.
constexpr int kCuts = kSanitized ? 16 : 64;
constexpr int kFlips = kSanitized ? 8 : 16;
constexpr int kAtOnce = kSanitized ? 2 : 8;
constexpr qint64 kOutcomeLimitMs = kSanitized ? 60000 : 10000;
constexpr long kPeakLimitKilobytes = 512L * 1024;

// Criticals of any library and warnings of GLib and GStreamer, counted from every thread.
struct Complaints {
    std::atomic<int> count{0};
    std::mutex mutex;
    std::vector<std::string> first;
};

Complaints& complaints() {
    static Complaints all;
    return all;
}

GLogWriterOutput countComplaint(GLogLevelFlags level, const GLogField* fields, gsize fieldCount,
                                gpointer data) {
    const char* domain = "";
    const char* text = "";
    for (gsize i = 0; i < fieldCount; ++i) {
        if (g_strcmp0(fields[i].key, "GLIB_DOMAIN") == 0 && fields[i].length < 0) {
            domain = static_cast<const char*>(fields[i].value);
        } else if (g_strcmp0(fields[i].key, "MESSAGE") == 0 && fields[i].length < 0) {
            text = static_cast<const char*>(fields[i].value);
        }
    }
    const bool warningOfOurs = (level & G_LOG_LEVEL_WARNING) &&
                               (g_str_has_prefix(domain, "GLib") || g_str_has_prefix(domain, "GStreamer"));
    if ((level & (G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_ERROR)) || warningOfOurs) {
        Complaints& all = complaints();
        ++all.count;
        std::lock_guard lock(all.mutex);
        if (all.first.size() < 10) {
            all.first.push_back(std::string(domain) + ": " + text);
        }
    }
    return g_log_writer_default(level, fields, fieldCount, data);
}

void listenForComplaints() {
    static std::once_flag once;
    std::call_once(once, [] { g_log_set_writer_func(&countComplaint, nullptr, nullptr); });
}

struct Variant {
    std::string name;
    QByteArray bytes;
};

// Cuts close to the start, where the headers are, spaced out by a constant factor, and
// cuts spread evenly over the rest; then bit flips, some anywhere and some in the first
// kilobyte, one to sixteen bits each.
std::vector<Variant> variantsOf(const QByteArray& whole, const std::string& name) {
    std::vector<Variant> variants;
    const qsizetype size = whole.size();
    std::set<qsizetype> cuts;
    const int nearStart = kCuts / 2;
    for (int k = 0; k < kCuts; ++k) {
        qsizetype at = 0;
        if (k < nearStart) {
            at = qsizetype(8.0 * std::pow(double(size) / 16.0, double(k) / double(nearStart - 1)));
        } else {
            at = size * (k - nearStart + 1) / (kCuts - nearStart + 1);
        }
        while (cuts.count(at)) {
            ++at;
        }
        cuts.insert(std::clamp<qsizetype>(at, 1, size - 1));
    }
    variants.reserve(cuts.size() + kFlips);
    for (const qsizetype at : cuts) {
        variants.push_back({"cut" + std::to_string(at) + "-" + name, whole.left(at)});
    }
    for (int v = 0; v < kFlips; ++v) {
        std::mt19937 random(std::uint32_t(0x5eed0000u + v));
        QByteArray bytes = whole;
        const qsizetype span = v % 2 ? std::min<qsizetype>(size, 1024) : size;
        const int bits = 1 << (v % 5);
        for (int b = 0; b < bits; ++b) {
            const std::uint32_t pick = random();
            char& byte = bytes[qsizetype(pick % std::uint32_t(span))];
            byte = char(byte ^ (1 << (pick >> 29)));
        }
        variants.push_back({"flip" + std::to_string(v) + "-" + name, bytes});
    }
    return variants;
}

enum class Outcome { Refused, Error, NoResponse, End, Other };

// One player with a display of its own, as the window has them.
struct Slot {
    Slot(QWidget& window)
        : display(new PictureBox(&window, PersistentImage::On)),
          player(new PlayerControl(&window, AudioOutput::Silent)) {
        display->setGeometry(0, 0, 321, 265);
        display->resizeImage();
        player->setDispatchProperty(DispatchId::NotifyInterval, 100);
    }
    PictureBox* display;
    PlayerControl* player;
    QString file;
    std::string name;
    QElapsedTimer since;
    bool busy = false;
};

void start(Slot& slot, const QString& file, const std::string& name) {
    PlayerControl& player = *slot.player;
    player.setDispatchProperty(DispatchId::Command, QStringLiteral("Close"));
    player.setDispatchProperty(DispatchId::FileName, file);
    if (const auto device = Playback::deviceTypeFor(file)) {
        player.setDispatchProperty(DispatchId::DeviceType, *device);
    }
    player.setDispatchProperty(DispatchId::DisplayWindow,
                               QVariant::fromValue<std::int32_t>(slot.display->handle()));
    player.setDispatchProperty(DispatchId::Command, QStringLiteral("Open"));
    player.setDispatchProperty(DispatchId::Command, QStringLiteral("Play"));
    slot.file = file;
    slot.name = name;
    slot.since.start();
    slot.busy = true;
}

struct Tally {
    std::map<Outcome, int> outcomes;
    std::vector<std::string> unsettled;
    std::vector<std::string> unanswered;
    int total() const {
        int sum = 0;
        for (const auto& [outcome, count] : outcomes) {
            sum += count;
        }
        return sum;
    }
};

// The outcome once there is one, or nothing while the file is still opening or playing.
std::optional<Outcome> settled(const Slot& slot) {
    const PlayerControl& player = *slot.player;
    if (player.atEnd()) {
        return Outcome::End;
    }
    if (!player.deviceOpen()) {
        return player.statusText() == messages::cannotPlay(slot.file, messages::noResponse())
                   ? Outcome::NoResponse
                   : Outcome::Error;
    }
    if (slot.since.elapsed() > kOutcomeLimitMs) {
        return Outcome::Other;
    }
    return std::nullopt;
}

Tally sweep(const TempFolder& folder, const std::string& intact, const std::vector<Variant>& variants,
            int atOnce) {
    QWidget window;
    window.resize(450, 300);
    std::vector<std::unique_ptr<Slot>> players;
    players.reserve(std::size_t(atOnce));
    for (int i = 0; i < atOnce; ++i) {
        players.push_back(std::make_unique<Slot>(window));
    }
    window.show();
    // The intact file plays to its end first: the player works, and GStreamer's one-time
    // start is in no variant's time.
    start(*players.front(), QString::fromStdString(folder.file(intact)), intact);
    EXPECT_TRUE(QTest::qWaitFor([&] { return players.front()->player->atEnd(); }, 120000))
        << players.front()->player->statusText().toStdString();
    players.front()->player->setDispatchProperty(DispatchId::Command, QStringLiteral("Close"));
    players.front()->busy = false;
    Tally tally;
    std::size_t next = 0;
    for (;;) {
        bool anyBusy = false;
        for (auto& slot : players) {
            if (slot->busy) {
                if (const auto outcome = settled(*slot)) {
                    ++tally.outcomes[*outcome];
                    if (*outcome == Outcome::NoResponse) {
                        tally.unanswered.push_back(slot->name);
                    }
                    if (*outcome == Outcome::Other) {
                        tally.unsettled.push_back(slot->name + ": " +
                                                  slot->player->statusText().toStdString());
                    }
                    slot->player->setDispatchProperty(DispatchId::Command, QStringLiteral("Close"));
                    QFile::remove(slot->file);
                    slot->busy = false;
                }
            }
            if (!slot->busy && next < variants.size()) {
                const Variant& variant = variants[next++];
                const std::string path = folder.file(variant.name);
                QFile file(QString::fromStdString(path));
                if (file.open(QIODevice::WriteOnly)) {
                    file.write(variant.bytes);
                }
                file.close();
                start(*slot, QString::fromStdString(path), variant.name);
                // Refused before anything is opened: the status says why at once.
                if (!slot->player->deviceOpen()) {
                    ++tally.outcomes[Outcome::Refused];
                    QFile::remove(slot->file);
                    slot->busy = false;
                }
            }
            anyBusy = anyBusy || slot->busy;
        }
        if (!anyBusy && next >= variants.size()) {
            return tally;
        }
        QTest::qWait(10);
    }
}

long peakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

class CorruptSweep : public ::testing::TestWithParam<const char*> {};

TEST_P(CorruptSweep, EveryVariantEndsOrFailsInTime) {
    listenForComplaints();
    const MediaSample& sample = mediaSample(GetParam());
    TempFolder folder;
    ASSERT_EQ(sample.write(folder.file(sample.name)), "");
    const QByteArray whole = readAll(folder.file(sample.name));
    ASSERT_GT(whole.size(), 64);
    const std::vector<Variant> variants = variantsOf(whole, sample.name);
    const int complaintsBefore = complaints().count;

    // Each MIDI player loads the whole soundfont (some 150 MB): two at once, where the
    // program has one.
    const Tally tally =
        sweep(folder, sample.name, variants, std::string(sample.name) == "tune.mid" ? 2 : kAtOnce);

    EXPECT_EQ(tally.total(), int(variants.size()));
    EXPECT_EQ(tally.outcomes.count(Outcome::Other), 0u) << [&] {
        std::string all;
        for (const std::string& line : tally.unsettled) {
            all += line + "\n";
        }
        return all;
    }();
    // A demuxer's error that a bin swallows while the file opens is still reported as what
    // it is, not after a long wait as a file that does not answer.
    EXPECT_TRUE(tally.unanswered.empty()) << [&] {
        std::string all;
        for (const std::string& name : tally.unanswered) {
            all += name + "\n";
        }
        return all;
    }();
    {
        Complaints& all = complaints();
        std::lock_guard lock(all.mutex);
        std::string first;
        for (const std::string& line : all.first) {
            first += line + "\n";
        }
        EXPECT_EQ(all.count - complaintsBefore, 0) << first;
    }
    // The sanitizers keep freed memory aside and shadow the rest: only the plain build's
    // figure says what the player itself holds.
    if (!kSanitized) {
        EXPECT_LT(peakKilobytes(), kPeakLimitKilobytes);
    }
    const auto count = [&](Outcome outcome) {
        const auto found = tally.outcomes.find(outcome);
        return found == tally.outcomes.end() ? 0 : found->second;
    };
    std::printf("%s: %zu variants, refused %d, error %d, no response %d, end %d, other %d, peak %ld kB\n",
                sample.name, variants.size(), count(Outcome::Refused), count(Outcome::Error),
                count(Outcome::NoResponse), count(Outcome::End), count(Outcome::Other), peakKilobytes());
}

INSTANTIATE_TEST_SUITE_P(EachType, CorruptSweep,
                         ::testing::Values("chime.wav", "tune.mid", "clip.avi", "clip.mpg", "clip.mov",
                                           "clip.asf"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '.', '_');
                             return name;
                         });

}  // namespace
}  // namespace velmira::test
