// The five handlers of the media pane and the player's properties, over an engine that
// plays nothing, so lengths and positions are whatever a test sets.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QTimer>
#include <algorithm>

#include "base/Messages.h"
#include "media/DeviceType.h"
#include "media/StatusLine.h"
#include "tests/media/media_fixtures.h"
#include "tests/support/TestSupport.h"

namespace velmira::test {
namespace {

// Opening posts its ready notice through the event loop. The other notices go out only when a test
// calls finish, slow, ready or started, and the listener hears them before that call returns, so a
// test can check the result on its next line.
class FakeEngine final : public MediaEngine {
public:
    explicit FakeEngine(MediaEngineListener& listener) : listener_(listener) {}
    bool open(const QByteArray& fileName, EngineFailure*) override {
        opened.push_back(fileName);
        state_ = EngineState::Opening;
        // The number ties a queued ready notice to its own open. With open giving 1 and close
        // raising it to 2, the timer still holding 1 finds a mismatch and stays quiet; a second
        // open before the timer fires has the same effect on the first.
        const int generation = ++generation_;
        // A delay of 0 still waits for the event loop, so the listener is never called from inside
        // open. Using context_ as the receiver drops a timer still pending when the engine is
        // destroyed, which keeps the captured pointer valid.
        QTimer::singleShot(0, &context_, [this, generation] {
            // holdReady is read when the timer fires, not when open is called. A notice held back
            // here is not queued again; the test has to send it with ready().
            if (generation == generation_ && state_ != EngineState::Closed && !holdReady) {
                // play() may have been called between open and this timer. Only Opening becomes
                // Paused, so an engine already set to Playing is not put back to paused by its own
                // ready notice.
                if (state_ == EngineState::Opening) {
                    state_ = EngineState::Paused;
                }
                listener_.engineReady();
            }
        });
        // This open accepts any name and leaves the failure argument untouched, so when a test
        // sees an open refused, the player decided it before or without the engine.
        return true;
    }
    void setVideoBounds(const QSize&) override {}
    void setVideoWindow(quintptr) override {}
    void setKnownContent(const QString&) override {}
    void play() override { state_ = EngineState::Playing; }
    void pause() override { state_ = EngineState::Paused; }
    // Only the count changes; position keeps the value the test gave it.
    void seekToStart() override { ++seeks; }
    void close() override {
        state_ = EngineState::Closed;
        ++generation_;
    }
    EngineState state() const override { return state_; }
    std::int64_t positionMs() const override { return position; }
    std::int64_t lengthMs() const override { return length; }
    bool hasVideo() const override { return false; }

    // These four pass the news on whatever state_ is and do not change it. A test can therefore
    // send news that comes too late, such as slow() after close(), and see how the player deals
    // with it.
    void finish() { listener_.engineEndOfStream(); }
    void slow() { listener_.engineStillOpening(); }
    void ready() { listener_.engineReady(); }
    void started() { listener_.engineStarted(); }

    std::vector<QByteArray> opened;
    std::int64_t position = 0;
    std::int64_t length = 1000;
    int seeks = 0;
    bool holdReady = false;  // the open waits for ready()

private:
    MediaEngineListener& listener_;
    QObject context_;
    EngineState state_ = EngineState::Closed;
    int generation_ = 0;
};

// A media pane whose player runs on the fake engine.
struct FakePane {
    explicit FakePane(const QString& folder)
        : pane(folder, [this](MediaEngineListener& listener) -> std::unique_ptr<MediaEngine> {
              auto made = std::make_unique<FakeEngine>(listener);
              // The player gets ownership through the returned pointer; engine only observes, and
              // is usable as long as the pane's player keeps that engine.
              engine = made.get();
              return made;
          }) {
        // Connected after the pane is built, so property writes made in its constructor, such as
        // the two notify intervals, are not in the list and a test starts with it empty.
        QObject::connect(pane.player, &PlayerControl::propertyWritten, pane.window.get(),
                         [this](DispatchId id, const QVariant& value) { writes.emplace_back(id, value); });
    }
    // The spy is new on each call, so only an event raised after the call counts. It accepts
    // whichever control event comes first, not just position reports, and gives false after
    // kWaitMs.
    bool waitForReport() {
        QSignalSpy reports(pane.player, &PlayerControl::controlEvent);
        return reports.wait(kWaitMs);
    }

    // Must stay declared before pane. Members are initialised in this order, and the factory
    // stores the pointer while pane is being built; declared after it, the nullptr here would wipe
    // that pointer out.
    FakeEngine* engine = nullptr;
    MediaPane pane;
    std::vector<std::pair<DispatchId, QVariant>> writes;
};

using Write = std::pair<DispatchId, QVariant>;

// The lists are compared whole, so an extra, missing or swapped write fails, and so does a change
// of letter case: play sends "Open" and "Play", replay sends "open" and "play". The first file is
// called just WAV because that name yields a device type, while song.wav does not.
TEST(Handlers, PlayAndReplayWriteThePlayerInTheirOrderAndCloseSendsClose) {
    TempFolder folder;
    ASSERT_EQ(samples::writeChimeWav(folder.file("WAV"), 0.2), "");
    ASSERT_EQ(samples::writeChimeWav(folder.file("song.wav"), 0.2), "");
    FakePane fake(folder.qpath() + "/");  // one trailing "/" is dropped when joining
    const QVariant handle = QVariant::fromValue<std::int32_t>(fake.pane.display->handle());
    const QString joined = folder.qpath() + "/WAV";

    fake.pane.play(QStringLiteral("WAV"));
    const std::vector<Write> play{
        {DispatchId::Command, "Close"},        {DispatchId::FileName, joined},
        {DispatchId::DeviceType, "WaveAudio"}, {DispatchId::DisplayWindow, handle},
        {DispatchId::Command, "Open"},         {DispatchId::Command, "Play"},
    };
    EXPECT_EQ(fake.writes, play);
    ASSERT_EQ(fake.engine->opened.size(), 1u);
    EXPECT_EQ(fake.engine->opened[0], joined.toUtf8());

    fake.writes.clear();
    // select does not read the folder again as play does, so song.wav has to exist before the pane
    // is built.
    fake.pane.select(QStringLiteral("song.wav"));
    fake.pane.playback.replay();
    const std::vector<Write> replay{
        {DispatchId::Command, "Close"},      {DispatchId::FileName, folder.qpath() + "/song.wav"},
        {DispatchId::DisplayWindow, handle}, {DispatchId::Command, "open"},
        {DispatchId::Command, "play"},
    };
    EXPECT_EQ(fake.writes, replay);

    fake.writes.clear();
    fake.pane.playback.closeRequest();
    EXPECT_EQ(fake.writes, (std::vector<Write>{{DispatchId::Command, "close"}}));
    EXPECT_FALSE(fake.pane.player->deviceOpen());
}

// The buttons are found by their accessible names, so renaming one breaks the test. Clicks follow
// the order findChildren returns, which is why back is expected first with 13 and stop second with
// 16. No file is needed for the events.
TEST(Handlers, TheControlsBackAndStopButtonsRaiseEvents13And16) {
    TempFolder folder;
    PlayerControl player(nullptr, AudioOutput::Silent);
    QSignalSpy events(&player, &PlayerControl::controlEvent);
    const QList<QToolButton*> buttons = player.findChildren<QToolButton*>();
    for (QToolButton* button : buttons) {
        if (button->accessibleName() == QStringLiteral("最初に戻る") ||
            button->accessibleName() == QStringLiteral("停止")) {
            button->click();
        }
    }
    // An assertion that ends the test, since at(0) and at(1) below need both events to exist.
    ASSERT_EQ(events.count(), 2);
    EXPECT_EQ(events.at(0).at(0).toInt(), 13);
    EXPECT_EQ(events.at(1).at(0).toInt(), 16);
    EXPECT_EQ(events.at(1).at(1).toList().size(), 1);  // one argument
}

TEST(Handlers, TheDeviceTypeFollowsTheLastSevenCharactersOfTheWholeName) {
    const std::vector<std::pair<const char*, const char*>> cases{
        {"WAV", "WaveAudio"},
        {"wav", "WaveAudio"},
        {"Avi", "AVIVideo"},
        {"mpg", "Motion Picture Experts Group"},
        {"MoV", "QuickTime for Windows"},
        {"asf", "Microsoft Windows Media"},
        {"MID", "Standard MIDI file"},
        {"song.wav", nullptr},
        {"CLIP.AVI", nullptr},
        {"xmid", nullptr},
        {"abcdefgmid", nullptr},
        {"mpeg", nullptr},
        {"", nullptr},
    };
    for (const auto& [name, device] : cases) {
        const auto found = Playback::deviceTypeFor(QString::fromLatin1(name));
        // Both sides turn "no device" into the same text, so an empty result matches a nullptr row
        // and a failure prints something readable.
        EXPECT_EQ(found.value_or(QStringLiteral("(none)")),
                  device ? QString::fromLatin1(device) : QStringLiteral("(none)"))
            << name;
    }
}

// Three opens on one player: MID writes the MIDI type, song.wav writes none and so inherits it and
// is refused, and WAV writes its own type, which makes opening work again.
TEST(Handlers, ADeviceTypeOnceWrittenStaysForLaterOpens) {
    TempFolder folder;
    ASSERT_EQ(samples::writeMidi(folder.file("MID")), "");
    ASSERT_EQ(samples::writeChimeWav(folder.file("song.wav"), 0.2), "");
    ASSERT_EQ(samples::writeChimeWav(folder.file("WAV"), 0.2), "");
    FakePane fake(folder.qpath());

    fake.pane.play(QStringLiteral("MID"));
    EXPECT_EQ(fake.pane.player->deviceType(), QStringLiteral("Standard MIDI file"));
    EXPECT_TRUE(fake.pane.player->deviceOpen()) << fake.pane.player->statusText().toStdString();

    // song.wav writes no device type: the MIDI device is asked to open a wave file.
    fake.pane.play(QStringLiteral("song.wav"));
    // The refusal does not clear the type either; it takes a new write to replace it.
    EXPECT_EQ(fake.pane.player->deviceType(), QStringLiteral("Standard MIDI file"));
    EXPECT_FALSE(fake.pane.player->deviceOpen());
    EXPECT_EQ(fake.pane.player->statusText(),
              messages::deviceMismatch(folder.qpath() + "/song.wav", QStringLiteral("Standard MIDI file")));

    fake.pane.play(QStringLiteral("WAV"));
    EXPECT_EQ(fake.pane.player->deviceType(), QStringLiteral("WaveAudio"));
    EXPECT_TRUE(fake.pane.player->deviceOpen());
}

TEST(Handlers, DeviceTypesAreDevicesTheControlKnowsAndMustFitTheFile) {
    TempFolder folder;
    ASSERT_EQ(samples::writeChimeWav(folder.file("a.wav"), 0.2), "");
    ASSERT_EQ(mediaSample("clip.avi").write(folder.file("b.avi")), "");
    FakePane fake(folder.qpath());
    PlayerControl& player = *fake.pane.player;
    const struct {
        const char* device;
        const char* file;
        bool opens;
    } cases[] = {
        {"", "a.wav", true},                                          // never set: the contents decide
        {"", "b.avi", true},           {"waveaudio", "a.wav", true},  // names are not case-sensitive
        {"WaveAudio", "b.avi", false}, {"AVIVideo", "a.wav", false},
        {"AVIVideo", "b.avi", true},   {"Sequencer", "a.wav", false},  // not a device of this control
    };
    // One player goes through the rows in order and no Close is sent between them. The fourth row
    // therefore also shows that a refused open does not leave the a.wav of the third row counted
    // as open. The two rows with an empty type come first, before a real type has been written.
    for (const auto& one : cases) {
        SCOPED_TRACE(std::string(one.device) + " " + one.file);
        const QString file = folder.qpath() + "/" + one.file;
        player.setDispatchProperty(DispatchId::DeviceType, QString::fromLatin1(one.device));
        player.setDispatchProperty(DispatchId::FileName, file);
        player.setDispatchProperty(DispatchId::Command, QStringLiteral("Open"));
        EXPECT_EQ(player.deviceOpen(), one.opens) << player.statusText().toStdString();
        if (!one.opens) {
            // Two different refusals: a known device that does not fit the contents, such as
            // WaveAudio for b.avi, and a name the control does not know, such as Sequencer.
            const QString expected = deviceNamed(QString::fromLatin1(one.device))
                                         ? messages::deviceMismatch(file, QString::fromLatin1(one.device))
                                         : messages::unknownDevice(file, QString::fromLatin1(one.device));
            EXPECT_EQ(player.statusText(), expected);
        }
    }
}

// Up to a length of 32767 the value is used unchanged; beyond that it is value × 32767 / length,
// rounded. 20000 of 40000 gives 16383.5 and so 16384. For 100000 the product is 3276700000, more
// than a signed 32-bit number holds, so the calculation needs a wider type.
TEST(Handlers, LongMediaAreScaledOntoTheBarFromStartToEnd) {
    const struct {
        Long value, length;
        Integer expected;
    } cases[] = {
        {0, 0, 0},         {1200, 1200, 1200},    {32767, 32767, 32767}, {600, 1200, 600},
        {0, 40000, 0},     {20000, 40000, 16384}, {40000, 40000, 32767}, {100000, 100000, 32767},
        {50000, 0, 32767},  // length not known yet: the bar's limit
    };
    for (const auto& one : cases) {
        EXPECT_EQ(Playback::barUnits(one.value, one.length), one.expected)
            << one.value << " of " << one.length;
    }

    TempFolder folder;
    ASSERT_EQ(samples::writeChimeWav(folder.file("long.wav"), 0.2), "");
    FakePane fake(folder.qpath());
    fake.engine->length = 100000;
    fake.engine->position = 1000;
    fake.pane.play(QStringLiteral("long.wav"));
    ASSERT_TRUE(fake.waitForReport());
    EXPECT_EQ(fake.pane.bar->maximum(), 32767);
    EXPECT_EQ(fake.pane.bar->value(), 328);  // 1000 × 32767 / 100000, rounded
    std::vector<Integer> values;
    // 50000 gives 16383.5, rounded to 16384, and 75000 gives 24575.25, rounded to 24575. At 99990
    // the result is 32763.7, so 32764: close to the end, the thumb still stops short of 32767.
    for (std::int64_t position : {25000, 50000, 75000, 99990, 100000}) {
        fake.engine->position = position;
        ASSERT_TRUE(fake.waitForReport());
        values.push_back(fake.pane.bar->value());
    }
    EXPECT_EQ(values, (std::vector<Integer>{8192, 16384, 24575, 32764, 32767}));
}

TEST(Handlers, APositionAboveTheBarsMaximumMakesTheBarReadTheLengthAgain) {
    TempFolder folder;
    ASSERT_EQ(samples::writeChimeWav(folder.file("a.wav"), 0.2), "");
    FakePane fake(folder.qpath());
    // Dragging the thumb with nothing open reads a length of 0: the bar shrinks to 0..0.
    fake.pane.bar->bar()->setValue(100);
    ASSERT_EQ(fake.pane.bar->maximum(), 0);
    ASSERT_EQ(fake.pane.bar->value(), 0);

    fake.engine->length = 5000;
    // Position 0 is not above the maximum of 0 left by the drag, so the first report gives no
    // cause to read the length. The report at 3000 does, and the bar then takes 5000 as its
    // maximum.
    fake.engine->position = 0;
    fake.pane.play(QStringLiteral("a.wav"));
    ASSERT_TRUE(fake.waitForReport());
    fake.engine->position = 3000;
    ASSERT_TRUE(fake.waitForReport());
    EXPECT_EQ(fake.pane.bar->maximum(), 5000);
    EXPECT_EQ(fake.pane.bar->value(), 3000);

    // A longer file after it: its first position beyond 5000 lands where it belongs.
    fake.engine->length = 20000;
    fake.engine->position = 12000;
    fake.pane.play(QStringLiteral("a.wav"));
    ASSERT_TRUE(fake.waitForReport());
    EXPECT_EQ(fake.pane.bar->maximum(), 20000);
    EXPECT_EQ(fake.pane.bar->value(), 12000);
}

TEST(Handlers, DraggingTheThumbOnlyReadsTheLengthAgain) {
    TempFolder folder;
    ASSERT_EQ(samples::writeChimeWav(folder.file("a.wav"), 0.2), "");
    FakePane fake(folder.qpath());
    fake.engine->length = 2000;
    fake.engine->position = 100;
    fake.pane.play(QStringLiteral("a.wav"));
    ASSERT_TRUE(fake.waitForReport());
    fake.engine->length = 2500;  // a length the player learned late
    // Set on the inner bar, as a drag would, so the change signal runs the pane's handler. The
    // maximum moves to the new length of 2500 while the thumb stays at 1500 and the engine is
    // neither moved nor paused.
    fake.pane.bar->bar()->setValue(1500);
    EXPECT_EQ(fake.pane.bar->value(), 1500);
    EXPECT_EQ(fake.pane.bar->maximum(), 2500);
    EXPECT_EQ(fake.engine->seeks, 0);
    EXPECT_EQ(fake.pane.player->engineState(), EngineState::Playing);
    // The next report puts the thumb back to the engine's position, so the drag has no lasting
    // effect.
    ASSERT_TRUE(fake.waitForReport());
    EXPECT_EQ(fake.pane.bar->value(), 100);
}

TEST(Handlers, AtTheEndThePositionIsTheLengthAndPlayStartsAgain) {
    TempFolder folder;
    ASSERT_EQ(samples::writeChimeWav(folder.file("a.wav"), 0.2), "");
    FakePane fake(folder.qpath());
    fake.engine->length = 1500;
    fake.engine->position = 1480;  // the last buffer starts a little before the end
    fake.pane.play(QStringLiteral("a.wav"));
    ASSERT_TRUE(fake.waitForReport());
    EXPECT_EQ(fake.pane.position(), 1480);
    // The engine still says 1480 after this call. The 1500 read next comes from the player, which
    // answers with the length once the end has been reported.
    fake.engine->finish();
    EXPECT_EQ(fake.pane.position(), 1500);
    EXPECT_TRUE(fake.pane.player->statusText().startsWith(messages::finished(folder.qpath() + "/a.wav")));

    // Play at the end goes back to the start first, hence exactly one seek, and clears the end
    // mark so that position is the engine's own again.
    fake.pane.player->setDispatchProperty(DispatchId::Command, QStringLiteral("play"));
    EXPECT_EQ(fake.engine->seeks, 1);
    EXPECT_FALSE(fake.pane.player->atEnd());

    fake.pane.player->setDispatchProperty(DispatchId::Command, QStringLiteral("pause"));
    EXPECT_EQ(fake.pane.player->statusText(), messages::paused(folder.qpath() + "/a.wav"));
    EXPECT_EQ(fake.pane.player->engineState(), EngineState::Paused);
}

TEST(Handlers, AnIntervalOfZeroStopsTheReports) {
    TempFolder folder;
    ASSERT_EQ(samples::writeChimeWav(folder.file("a.wav"), 0.2), "");
    FakePane fake(folder.qpath());
    fake.pane.play(QStringLiteral("a.wav"));
    ASSERT_TRUE(fake.waitForReport());
    fake.pane.player->setDispatchProperty(DispatchId::NotifyInterval, 0);
    QSignalSpy reports(fake.pane.player, &PlayerControl::controlEvent);
    // The pane set the interval to 100 ms, so about three reports would have come in this time if
    // they were still running.
    EXPECT_FALSE(reports.wait(300)) << "a report came with the interval at 0";
    EXPECT_EQ(reports.count(), 0);
    // A new interval alone brings the reports back; no play command is needed while the file is
    // still playing.
    fake.pane.player->setDispatchProperty(DispatchId::NotifyInterval, 50);
    EXPECT_TRUE(reports.wait(kWaitMs));
}

// A window with nothing playing does not wake up: the reports stop on pause, stop and at the
// end (after one last report with the bar at the end) and come back with play.
TEST(Handlers, ReportsRunOnlyWhilePlaying) {
    TempFolder folder;
    ASSERT_EQ(samples::writeChimeWav(folder.file("a.wav"), 0.2), "");
    FakePane fake(folder.qpath());
    PlayerControl& player = *fake.pane.player;
    // Counts only events numbered 37, the position reports, so other control events cannot spoil a
    // quiet period. At 100 ms about three fit into 350 ms and at 50 ms about seven; the checks ask
    // for 2 and 3 to leave room for a slow machine.
    const auto reportsDuring = [&](int ms) {
        QSignalSpy events(&player, &PlayerControl::controlEvent);
        QTest::qWait(ms);
        return std::count_if(events.begin(), events.end(),
                             [](const QList<QVariant>& event) { return event.at(0).toInt() == 37; });
    };
    fake.engine->length = 1500;
    fake.pane.play(QStringLiteral("a.wav"));
    ASSERT_TRUE(fake.waitForReport());

    for (const char* quiet : {"pause", "stop"}) {
        player.setDispatchProperty(DispatchId::Command, QString::fromLatin1(quiet));
        EXPECT_EQ(reportsDuring(350), 0) << quiet;
        // Play alone resumes after both pause and stop, without another Open.
        player.setDispatchProperty(DispatchId::Command, QStringLiteral("play"));
        EXPECT_GE(reportsDuring(350), 2) << quiet;
    }
    // A new interval while paused keeps the window quiet too.
    player.setDispatchProperty(DispatchId::Command, QStringLiteral("pause"));
    player.setDispatchProperty(DispatchId::NotifyInterval, 50);
    EXPECT_EQ(reportsDuring(350), 0);
    player.setDispatchProperty(DispatchId::Command, QStringLiteral("play"));
    EXPECT_GE(reportsDuring(350), 3);

    fake.engine->position = 1480;
    // This spy is in place before finish, because the last report is raised inside that call.
    // Exactly one is expected, and the bar shows 1500, the length, although the engine's position
    // is 1480.
    QSignalSpy atEnd(&player, &PlayerControl::controlEvent);
    fake.engine->finish();
    ASSERT_EQ(atEnd.count(), 1);
    EXPECT_EQ(atEnd.at(0).at(0).toInt(), 37);
    EXPECT_EQ(fake.pane.bar->value(), 1500);
    EXPECT_EQ(reportsDuring(350), 0);

    // The interval of 50 set during the pause is still in force after the end.
    player.setDispatchProperty(DispatchId::Command, QStringLiteral("play"));
    EXPECT_GE(reportsDuring(350), 3);
}

TEST(SlowOpen, TheLineSaysTheOpenIsSlowUntilTheFileIsReadyAndLeavesTheUsersOwnMessage) {
    TempFolder folder;
    ASSERT_EQ(samples::writeChimeWav(folder.file("slow.wav"), 0.2), "");
    FakePane fake(folder.qpath());
    // Set before play, so the ready notice queued by the open is dropped and the file stays
    // unready until the test calls ready().
    fake.engine->holdReady = true;
    PlayerControl& player = *fake.pane.player;
    const QString path = folder.qpath() + "/slow.wav";

    fake.pane.play(QStringLiteral("slow.wav"));
    // Gives the queued timer time to run and be held back, so the text below belongs to an open
    // that is really waiting.
    QTest::qWait(20);
    // The shown text has the file name alone, while statusText has the full path. The invisible
    // characters U+2068 and U+2069 isolate the name, so right-to-left letters in it cannot reorder
    // the words around it.
    EXPECT_EQ(player.shownStatusText(), QStringLiteral("開いています: \u2068slow.wav\u2069"));
    fake.engine->slow();
    EXPECT_EQ(player.shownStatusText(),
              QStringLiteral("開いています（時間がかかっています）: \u2068slow.wav\u2069"));
    EXPECT_EQ(player.statusText(),
              QStringLiteral("開いています（時間がかかっています）: \u2068") + path + "\u2069");
    // A screen reader must get the same short, current text as the eye, so the accessible name is
    // checked after the wording has changed.
    QAccessibleInterface* readable =
        QAccessible::queryAccessibleInterface(player.findChild<StatusLine*>(QStringLiteral("playerStatus")));
    ASSERT_TRUE(readable);
    EXPECT_EQ(readable->text(QAccessible::Name),
              QStringLiteral("開いています（時間がかかっています）: \u2068slow.wav\u2069"));
    fake.engine->slow();  // said again while it lasts
    EXPECT_EQ(player.shownStatusText(),
              QStringLiteral("開いています（時間がかかっています）: \u2068slow.wav\u2069"));

    // Open at last: no longer slow; then it plays.
    fake.engine->ready();
    // Ready only takes away the remark about slowness; the line changes to playing when the engine
    // reports that it has started.
    EXPECT_EQ(player.shownStatusText(), QStringLiteral("開いています: \u2068slow.wav\u2069"));
    fake.engine->slow();  // late news of an open that has finished
    EXPECT_EQ(player.shownStatusText(), QStringLiteral("開いています: \u2068slow.wav\u2069"));
    fake.engine->started();
    EXPECT_EQ(player.shownStatusText(), QStringLiteral("再生中: \u2068slow.wav\u2069"));

    // A pause pressed while the file opens stays on the line.
    fake.pane.play(QStringLiteral("slow.wav"));
    player.setDispatchProperty(DispatchId::Command, QStringLiteral("pause"));
    // The engine here would send this news in any state, so it is the player that must keep the
    // pause message from being overwritten.
    fake.engine->slow();
    EXPECT_EQ(player.shownStatusText(), QStringLiteral("一時停止: \u2068slow.wav\u2069"));

    // Closed, the file is not said to be opening.
    fake.pane.play(QStringLiteral("slow.wav"));
    fake.pane.playback.closeRequest();
    fake.engine->slow();
    EXPECT_EQ(player.shownStatusText(), QStringLiteral("閉じました"));
}

}  // namespace
}  // namespace velmira::test
