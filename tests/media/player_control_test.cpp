// The player control as a user meets it: what each button does, with a file open and with
// none, what the status line and the time show, and what a screen reader is told.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QFontMetrics>
#include <QLabel>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolButton>

#include "base/Messages.h"
#include "media/PreOpenCheck.h"
#include "media/StatusLine.h"
#include "media/TransportBar.h"
#include "tests/media/avi_writer.h"
#include "tests/media/media_fixtures.h"
#include "tests/support/TestSupport.h"

namespace velmira::test {
namespace {

// The accessible name is the key because it is what the tests know a button by; the first child
// whose name matches is returned. A miss is recorded with ADD_FAILURE because the ASSERT macros
// need a function that returns void. The test is then marked failed but runs on, with nullptr as
// the result.
QToolButton* button(PlayerControl& player, const char* name) {
    for (QToolButton* one : player.findChildren<QToolButton*>()) {
        if (one->accessibleName() == QString::fromUtf8(name)) {
            return one;
        }
    }
    ADD_FAILURE() << "no button " << name;
    return nullptr;
}

QString shownTime(PlayerControl& player) {
    auto* time = player.findChild<QLabel*>(QStringLiteral("playerTime"));
    // A missing label gives a text that matches no expected time, so the comparison in the test
    // fails with a readable value instead of dereferencing null.
    return time ? time->text() : QStringLiteral("(no time)");
}

// A tooltip as the toolkit shows it: as markup when it looks like markup.
QString shownToolTip(const QString& tip) {
    if (!Qt::mightBeRichText(tip)) {
        return tip;
    }
    // Going through the document undoes the escaping: a tag written with entities comes back as
    // its literal characters, while a tag left unescaped disappears from the plain text. Comparing
    // the result with the raw message therefore shows whether the name was escaped.
    QTextDocument document;
    document.setHtml(tip);
    return document.toPlainText();
}

// findChild gives null when the player has no such child, so a test that dereferences the result
// asserts on it first.
StatusLine* statusLine(PlayerControl& player) {
    return player.findChild<StatusLine*>(QStringLiteral("playerStatus"));
}

// The findings are built by hand, so no file on disk is needed. A refusal comes back as a function
// from a file name to a message, and calling it with "f" gives the text to compare.
TEST(PreOpenCheck, EachFindingGivesItsMessageOrLetsTheOpenGoAhead) {
    using Kind = FileFacts::Kind;
    using Probe = ContentProbe::Result;
    // The rows also fix which finding wins. "Sequencer" with a missing file gives the device
    // message, so the device type is judged before the file. " waveaudio " passes, so case and
    // outer blanks do not count. Unknown contents pass when no device is named, but are refused
    // for "WaveAudio".
    const struct {
        const char* device;
        Kind kind;
        const char* systemReason;
        Probe probe;
        const char* mediaType;
        bool soundFont;
        const char* expected;  // for the file "f"; nullptr: the open goes ahead
    } cases[] = {
        {"", Kind::Regular, "", Probe::Known, "audio/x-wav", true, nullptr},
        {" waveaudio ", Kind::Regular, "", Probe::Known, "audio/x-wav", true, nullptr},
        {"", Kind::Regular, "", Probe::Unknown, "", true, nullptr},  // the engine has its say
        {"Sequencer", Kind::Regular, "", Probe::Known, "audio/x-wav", true,
         "開けません: \u2068f\u2069（デバイスの種類「Sequencer」は使えません）"},
        {"Sequencer", Kind::Missing, "", Probe::Unknown, "", true,
         "開けません: \u2068f\u2069（デバイスの種類「Sequencer」は使えません）"},
        {"", Kind::Missing, "", Probe::Unknown, "", true, "ファイルが見つかりません: \u2068f\u2069"},
        {"", Kind::Unreadable, "Permission denied", Probe::Unknown, "", true,
         "ファイルを読めません: \u2068f\u2069（Permission denied）"},
        {"", Kind::Folder, "", Probe::Unknown, "", true,
         "再生できません: \u2068f\u2069（ファイルではなくフォルダーです）"},
        {"", Kind::NotRegular, "", Probe::Unknown, "", true,
         "再生できません: \u2068f\u2069（普通のファイルではありません）"},
        {"", Kind::Regular, "Input/output error", Probe::Unreadable, "", true,
         "ファイルを読めません: \u2068f\u2069（Input/output error）"},
        {"", Kind::Regular, "", Probe::Empty, "", true, "ファイルが空です: \u2068f\u2069"},
        {"WaveAudio", Kind::Regular, "", Probe::Known, "video/x-msvideo", true,
         "開けません: \u2068f\u2069（デバイス「WaveAudio」で再生できる形式ではありません）"},
        {"WaveAudio", Kind::Regular, "", Probe::Unknown, "", true,
         "開けません: \u2068f\u2069（デバイス「WaveAudio」で再生できる形式ではありません）"},
        {"", Kind::Regular, "", Probe::Known, "audio/midi", false,
         "MIDI を再生できません: \u2068f\u2069（音源のサウンドフォントがありません。sounds/sf2 "
         "に置いてください）"},
        {"Standard MIDI file", Kind::Regular, "", Probe::Known, "audio/midi", true, nullptr},
    };
    for (const auto& one : cases) {
        PreOpenInput input;
        input.deviceType = QString::fromUtf8(one.device);
        input.file.kind = one.kind;
        input.contents.result = one.probe;
        input.contents.mediaType = QString::fromUtf8(one.mediaType);
        // The one systemReason column feeds two fields. A file that is itself Unreadable carries
        // the reason in its file facts. In the "Input/output error" row the kind is Regular and
        // only reading the contents failed, so the reason belongs to the probe.
        if (one.kind == Kind::Unreadable) {
            input.file.reason = QString::fromUtf8(one.systemReason);
        } else {
            input.contents.reason = QString::fromUtf8(one.systemReason);
        }
        input.soundFontInstalled = one.soundFont;
        const std::optional<FileMessage> refusal = preOpenRefusal(input);
        SCOPED_TRACE(std::string(one.device) + " " + std::to_string(int(one.kind)) + " " + one.mediaType);
        if (!one.expected) {
            // The streamed part runs only when the expectation fails, that is, when there is a
            // refusal to call, so an empty optional is not dereferenced here.
            EXPECT_FALSE(refusal) << (*refusal)(QStringLiteral("f")).toStdString();
        } else {
            // An assertion rather than an expectation, since the next line dereferences the
            // optional. The first row that lacks its refusal ends the whole test.
            ASSERT_TRUE(refusal);
            EXPECT_EQ((*refusal)(QStringLiteral("f")), QString::fromUtf8(one.expected));
        }
    }
}

TEST(PlayerButtons, WithNothingOpenEveryButtonSaysSo) {
    PlayerControl player(nullptr, AudioOutput::Silent);
    player.resize(274, 49);
    // The spy is attached before the first command, so its final count covers the "close" and
    // "bogus" commands as well as the clicks.
    QSignalSpy events(&player, &PlayerControl::controlEvent);
    const struct {
        const char* button;
        const char* expected;
    } cases[] = {
        {"再生", "再生するファイルがありません。メディアのファイル一覧でダブルクリックしてください"},
        {"一時停止", "一時停止できません: 開いているファイルがありません"},
        {"停止", "停止できません: 開いているファイルがありません"},
        {"最初に戻る", "最初に戻せません: 開いているファイルがありません"},
    };
    for (const auto& one : cases) {
        player.setDispatchProperty(DispatchId::Command, QStringLiteral("close"));  // a line to replace
        player.setDispatchProperty(DispatchId::Command, QStringLiteral("bogus"));
        button(player, one.button)->click();
        EXPECT_EQ(player.shownStatusText(), QString::fromUtf8(one.expected)) << one.button;
        EXPECT_FALSE(player.deviceOpen());
    }
    // Stop and back still raise their events, for the program to answer as it does.
    ASSERT_EQ(events.count(), 2);
    // The rows click stop before back, so 16 comes first and 13 second. The exact count of two
    // also shows that play and pause raised no event with nothing open.
    EXPECT_EQ(events.at(0).at(0).toInt(), 16);
    EXPECT_EQ(events.at(1).at(0).toInt(), 13);
}

// The file lasts 20 seconds so that it cannot run out during the short stretches played here.
// Stopping past 600 ms and then finding a position under 500 ms tells a fresh start from a resumed
// one.
TEST(PlayerButtons, StopThenPlayPlaysTheSameFileAgainFromItsStart) {
    TempFolder folder;
    ASSERT_EQ(samples::writeChimeWav(folder.file("long.wav"), 20.0), "");
    MediaPane pane(folder.qpath());
    pane.play(QStringLiteral("long.wav"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane.position() > 600; }, kWaitMs))
        << pane.player->statusText().toStdString();

    // The bar and the clock are read before the click and with no event loop run between them, so
    // both describe the same last report.
    const int stoppedAt = pane.bar->value();
    const QString clockAtStop = shownTime(*pane.player);
    button(*pane.player, "停止")->click();
    // The window closes the device on the stop event; the line says how to go on.
    EXPECT_FALSE(pane.player->deviceOpen());
    EXPECT_EQ(pane.player->shownStatusText(),
              QStringLiteral("停止しました: \u2068long.wav\u2069（再生ボタンで最初から再生します）"));
    // The bar stays where playback stopped, and the clock with it.
    EXPECT_EQ(pane.bar->value(), stoppedAt);
    EXPECT_EQ(shownTime(*pane.player), clockAtStop);
    // The bar counts milliseconds and the clock drops the fraction: 640 gives "0:00 / 0:20" and
    // 1250 gives "0:01 / 0:20". The arguments 2, 10 and '0' pad the seconds to two decimal digits.
    EXPECT_EQ(clockAtStop, QStringLiteral("0:%1 / 0:20").arg(stoppedAt / 1000, 2, 10, QLatin1Char('0')));

    std::vector<std::int32_t> positions;
    // Connected before the play button is clicked, so the first report of the new run is caught.
    // Without it the check on the earliest position below could see a later one and fail for no
    // good reason.
    QObject::connect(pane.player, &PlayerControl::controlEvent, pane.window.get(), [&](int number, auto&&) {
        if (number == int(PlayerEvent::PositionReport)) {
            positions.push_back(pane.position());
        }
    });
    button(*pane.player, "再生")->click();
    ASSERT_TRUE(pane.player->deviceOpen()) << pane.player->statusText().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !positions.empty() && positions.back() > 300; }, kWaitMs));
    // Reports of 0 are skipped, because they would pass even if playback then jumped on to where
    // it had stopped. The search must find something: the wait above ended with a last position
    // over 300.
    EXPECT_LT(*std::find_if(positions.begin(), positions.end(), [](std::int32_t p) { return p > 0; }), 500);
    EXPECT_TRUE(pane.player->statusText().startsWith(QStringLiteral("再生中: \u2068") + folder.qpath() +
                                                     "/long.wav\u2069"))
        << pane.player->statusText().toStdString();
    EXPECT_NEAR(pane.length(), 20000, 20);
}

// No window is there to answer the stop and back events, so what happens here is the player's own
// doing. Stop must close the device by itself, and back must return to the start without a handler
// that replays the file.
TEST(PlayerButtons, WithoutTheWindowStopAndBackStillReturnToTheStart) {
    TempFolder folder;
    ASSERT_EQ(samples::writeChimeWav(folder.file("long.wav"), 20.0), "");
    PlayerControl player(nullptr, AudioOutput::Silent);
    player.resize(274, 49);
    player.show();
    player.setDispatchProperty(DispatchId::FileName, folder.qpath() + "/long.wav");
    player.setDispatchProperty(DispatchId::Command, QStringLiteral("open"));
    player.setDispatchProperty(DispatchId::Command, QStringLiteral("play"));
    const auto position = [&] { return player.dispatchProperty(DispatchId::Position).value<std::int32_t>(); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return position() > 600; }, kWaitMs))
        << player.statusText().toStdString();

    button(player, "停止")->click();
    EXPECT_FALSE(player.deviceOpen());
    // The player's own position falls to 0 on stop. In the test with the window it is the bar and
    // the clock that stay where playback stopped.
    EXPECT_EQ(position(), 0);
    EXPECT_EQ(player.shownStatusText(),
              QStringLiteral("停止しました: \u2068long.wav\u2069（再生ボタンで最初から再生します）"));

    button(player, "再生")->click();
    ASSERT_TRUE(player.deviceOpen());
    ASSERT_TRUE(QTest::qWaitFor([&] { return position() > 0; }, kWaitMs));
    // Playback had passed 600 ms before the stop, so a first position under 500 can only come from
    // a start at the beginning.
    EXPECT_LT(position(), 500);
    ASSERT_TRUE(QTest::qWaitFor([&] { return position() > 600; }, kWaitMs));
    button(player, "最初に戻る")->click();
    // The wait above ended past 600 ms, so a position under 500 means that the player went back.
    // The next wait checks that it is playing again and has not been left at the start.
    EXPECT_TRUE(QTest::qWaitFor([&] { return position() < 500; }, kWaitMs)) << position();
    EXPECT_TRUE(QTest::qWaitFor([&] { return player.engineState() == EngineState::Playing; }, kWaitMs));
}

// Fractions of a second are cut off, not rounded: 999 ms shows 0:00 and 59999 ms shows 0:59. A
// negative position counts as 0. Once either side reaches 3600000 ms both get the hours field, so
// 61999 beside one hour reads 0:01:01, and a length of 1000 beside it reads 0:00:01.
TEST(PlayerTime, ShowsMinutesAndSecondsAndHoursOnceEitherSideReachesOne) {
    const struct {
        std::int64_t position, length;
        const char* expected;
    } cases[] = {
        {0, 0, "0:00 / 0:00"},
        {999, 1000, "0:00 / 0:01"},
        {-40, 59999, "0:00 / 0:59"},
        {3599999, 3599999, "59:59 / 59:59"},
        {61999, 3600000, "0:01:01 / 1:00:00"},
        {3600000, 3600000, "1:00:00 / 1:00:00"},
        {36000000, 36000000, "10:00:00 / 10:00:00"},
        {7265000, 7265000, "2:01:05 / 2:01:05"},
        {3600000, 1000, "1:00:00 / 0:00:01"},
    };
    for (const auto& one : cases) {
        EXPECT_EQ(TransportBar::timeText(one.position, one.length), QString::fromUtf8(one.expected));
    }

    TempFolder folder;
    ASSERT_EQ(samples::writeChimeWav(folder.file("long.wav"), 20.0), "");
    MediaPane pane(folder.qpath());
    EXPECT_EQ(shownTime(*pane.player), QStringLiteral("0:00 / 0:00"));
    pane.play(QStringLiteral("long.wav"));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return shownTime(*pane.player) == QStringLiteral("0:01 / 0:20"); }, kWaitMs))
        << shownTime(*pane.player).toStdString();
    // Closed, the clock stays where the bar does; the next open puts both at the start.
    const int closedAt = pane.bar->value();
    // Closing must leave the clock and the bar alone; the play call below is what resets them.
    // Both are read straight after that call, without waiting, so the reset has to happen inside
    // it and not on a later report.
    pane.playback.closeRequest();
    EXPECT_EQ(shownTime(*pane.player), QStringLiteral("0:01 / 0:20"));
    EXPECT_EQ(pane.bar->value(), closedAt);
    pane.play(QStringLiteral("long.wav"));
    EXPECT_EQ(shownTime(*pane.player), QStringLiteral("0:00 / 0:00"));
    EXPECT_EQ(pane.bar->value(), 0);
}

TEST(PositionBar, GoesBackToZeroWhenTheNextFileStartsOpeningOrFails) {
    TempFolder folder;
    ASSERT_EQ(samples::writeChimeWav(folder.file("long.wav"), 20.0), "");
    ASSERT_EQ(samples::writeChimeWav(folder.file("next.wav"), 20.0), "");
    ASSERT_EQ(writeAvi(folder.file("zz.avi"), {}), "");
    ASSERT_TRUE(writeFile(folder.file("empty.wav")));
    MediaPane pane(folder.qpath());
    // One file that can play, one refused because it is empty, and one that fails only after
    // opening has begun. The undecodable one has to stay last, because the wait after the loop is
    // for its message.
    for (const char* next : {"next.wav", "empty.wav", "zz.avi"}) {
        SCOPED_TRACE(next);
        // Each round first moves the bar past 600, so that the 0 checked below is a real change
        // and not a leftover from the round before.
        pane.play(QStringLiteral("long.wav"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return pane.bar->value() > 600; }, kWaitMs));
        pane.play(QString::fromLatin1(next));
        EXPECT_EQ(pane.bar->value(), 0);  // at once, before anything of the next file is known
        EXPECT_EQ(shownTime(*pane.player), QStringLiteral("0:00 / 0:00"));
    }
    // The undecodable one fails later, and the bar stays at 0.
    ASSERT_TRUE(pane.waitForStatus(QStringLiteral("部品がありません")));
    EXPECT_EQ(pane.bar->value(), 0);
}

// Waits until the player has settled on an outcome, then gives a message which would
// replace it 700 ms to come; the first such message is returned as soon as it shows.
QString settledStatus(MediaPane& pane) {
    // Any line that does not begin with the opening text counts as an outcome, whether playing,
    // ended or failed. The slow-opening message begins with the same words, so it does not end the
    // wait.
    const bool settled = QTest::qWaitFor(
        [&] { return !pane.player->statusText().startsWith(QStringLiteral("開いています")); }, kWaitMs);
    EXPECT_TRUE(settled) << "still opening";
    const QString outcome = pane.player->statusText();
    // The result is dropped on purpose, since both answers are fine: a timeout means the outcome
    // stood for the full 700 ms, and an early return means it was replaced. The line read
    // afterwards is the right one in either case.
    static_cast<void>(QTest::qWaitFor([&] { return pane.player->statusText() != outcome; }, 700));
    return pane.player->statusText();
}

TEST(UndecodableStreams, AFileNothingOfWhichDecodesSaysWhatLacksAndIsNeverSaidToPlay) {
    TempFolder folder;
    ASSERT_EQ(writeAvi(folder.file("zz.avi"), {}), "");
    MediaPane pane(folder.qpath());
    QStringList lines;  // every line it has on the way
    // Connected before playback is asked for, so that even a line replaced at once is kept. A
    // check of the final text alone would miss a brief "playing".
    QObject::connect(statusLine(*pane.player), &StatusLine::messageShown,
                     [&](const QString& shown) { lines << shown; });
    pane.play(QStringLiteral("zz.avi"));
    const QString status = settledStatus(pane);
    EXPECT_EQ(
        status,
        QStringLiteral("再生できません: \u2068") + folder.qpath() +
            "/zz.avi\u2069（この形式の映像を再生する部品がありません: \u2068video/x-avi-unknown\u2069）");
    // A failure must not be taken for the end of the file, although playback is over in both
    // cases.
    EXPECT_FALSE(pane.player->atEnd());
    EXPECT_TRUE(
        pane.player->shownStatusText().startsWith(QStringLiteral("再生できません: \u2068zz.avi\u2069（")));
    ASSERT_FALSE(lines.empty());
    // The signal carries the line as shown, with the bare file name, so it is compared with
    // shownStatusText and not with statusText, which holds the whole path.
    EXPECT_EQ(lines.back(), pane.player->shownStatusText());
    for (const QString& line : lines) {
        EXPECT_FALSE(line.contains(QStringLiteral("再生中")) || line.contains(QStringLiteral("再生終了")))
            << line.toStdString();
    }
}

TEST(UndecodableStreams, TheLengthInTheHeaderIsShownBeforeAnyFrameIsDecoded) {
    // Its one video stream is one nothing decodes: no frame ever comes, yet its header
    // says three seconds, and the first report gives them.
    TempFolder folder;
    // The second value leaves out the sound track and the third is the length in seconds, which is
    // where the 0:03 below comes from. The next test passes true and 2 and gets sound and a length
    // near 2000 ms.
    ASSERT_EQ(writeAvi(folder.file("zz3.avi"), {"ZZZZ", false, 3}), "");
    MediaPane pane(folder.qpath());
    // The failure follows in the same turn of the event loop: what each report saw is kept.
    QStringList reported;
    QObject::connect(pane.player, &PlayerControl::controlEvent, [&](int number, const QVariantList&) {
        if (number == int(PlayerEvent::PositionReport)) {
            reported << shownTime(*pane.player);
        }
    });
    pane.play(QStringLiteral("zz3.avi"));
    // The missing decoder is still named, and the bar goes back to its start.
    ASSERT_TRUE(pane.waitForStatus(QStringLiteral("部品がありません")));
    EXPECT_EQ(pane.bar->value(), 0);
    // The list is searched instead of compared whole, since the number of reports before the
    // failure is not fixed.
    EXPECT_TRUE(reported.contains(QStringLiteral("0:00 / 0:03"))) << reported.join(' ').toStdString();
}

TEST(UndecodableStreams, AudioBesideAnUndecodableVideoPlaysWithTheDecoderNamedUntilClosed) {
    TempFolder folder;
    ASSERT_EQ(writeAvi(folder.file("zzpcm.avi"), {"ZZZZ", true, 2}), "");
    MediaPane pane(folder.qpath());
    QStringList seen;
    pane.play(QStringLiteral("zzpcm.avi"));
    const QString note =
        QStringLiteral("（この形式の映像を再生する部品がありません: \u2068video/x-avi-unknown\u2069）");
    ASSERT_TRUE(pane.waitForStatus(QStringLiteral("再生中"))) << pane.player->statusText().toStdString();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The status is sampled each time the wait asks its condition, and a text is stored
            // only when it differs from the last one. The empty check must come first, because
            // back() needs an element.
            if (seen.isEmpty() || seen.back() != pane.player->statusText()) {
                seen << pane.player->statusText();
            }
            return pane.player->atEnd();
        },
        kWaitMs));
    EXPECT_NEAR(pane.length(), 2000, 20);
    for (const QString& status : seen) {
        // Opening lines are let off, because the missing decoder is not yet known while the file
        // opens. Each other line sampled must carry the note.
        if (!status.startsWith(QStringLiteral("開いています"))) {
            EXPECT_TRUE(status.contains(note)) << status.toStdString();
        }
    }
    EXPECT_TRUE(pane.player->statusText().startsWith(QStringLiteral("再生終了: \u2068") + folder.qpath() +
                                                     "/zzpcm.avi\u2069" + note))
        << pane.player->statusText().toStdString();
    // A pause after the end must not drop the note; closing the file must, as the last check
    // shows.
    button(*pane.player, "一時停止")->click();
    EXPECT_TRUE(pane.player->statusText().contains(note));
    pane.playback.closeRequest();
    EXPECT_FALSE(pane.player->statusText().contains(note));
}

// What a screen reader reads, through the same interface its bridge asks. (The change
// events reach a bridge only where the platform has one: the end-to-end suite listens for
// them over AT-SPI.)
TEST(StatusLine, AScreenReaderGetsAStatusBarWithTheLineAsShownAndTheWholePath) {
    TempFolder folder;
    ASSERT_EQ(samples::writeChimeWav(folder.file("chime.wav"), 0.3), "");
    MediaPane pane(folder.qpath());
    StatusLine* line = statusLine(*pane.player);
    ASSERT_TRUE(line);
    // The toolkit owns the interface it hands out, so it is not deleted here. The same pointer is
    // asked again after each message and has to give the current text.
    QAccessibleInterface* readable = QAccessible::queryAccessibleInterface(line);
    ASSERT_TRUE(readable);
    EXPECT_EQ(readable->role(), QAccessible::StatusBar);
    ASSERT_TRUE(readable->textInterface());

    pane.player->setDispatchProperty(DispatchId::FileName, folder.qpath() + "/missing.wav");
    pane.player->setDispatchProperty(DispatchId::Command, QStringLiteral("open"));
    const QString missing = QStringLiteral("ファイルが見つかりません: \u2068missing.wav\u2069");
    // The name a reader hears is the short line with the bare file name, and the description is
    // the same message with the whole path. The text interface must agree with the name.
    EXPECT_EQ(readable->text(QAccessible::Name), missing);
    QAccessibleTextInterface* text = readable->textInterface();
    EXPECT_EQ(text->text(0, text->characterCount()), missing);
    EXPECT_EQ(readable->text(QAccessible::Description),
              QStringLiteral("ファイルが見つかりません: \u2068") + folder.qpath() + "/missing.wav\u2069");

    // Played without a sound device, the line says what it says of any file; the mark beside
    // the time says there is no sound.
    auto* silent = pane.player->findChild<QLabel*>(QStringLiteral("playerSilent"));
    ASSERT_TRUE(silent);
    pane.play(QStringLiteral("chime.wav"));
    ASSERT_TRUE(pane.waitForEnd());
    EXPECT_EQ(readable->text(QAccessible::Name), QStringLiteral("再生終了: \u2068chime.wav\u2069"));
    EXPECT_EQ(readable->text(QAccessible::Description),
              QStringLiteral("再生終了: \u2068") + folder.qpath() + "/chime.wav\u2069");
    // isHidden tells whether the label itself is hidden, whatever the state of its parents, so the
    // check does not depend on the window being on screen.
    EXPECT_FALSE(silent->isHidden());
    EXPECT_EQ(silent->text(), QStringLiteral("音なし"));
    QAccessibleInterface* mark = QAccessible::queryAccessibleInterface(silent);
    EXPECT_EQ(mark->role(), QAccessible::StatusBar);
    EXPECT_EQ(mark->text(QAccessible::Name), QStringLiteral("音声デバイスがないため、音なしで再生します"));
}

TEST(StatusLine, TheLineNamesTheFileByItsBareName) {
    const std::pair<const char*, const char*> names[] = {
        {"/home/user/media/clip.avi", "clip.avi"},
        {"kiken.wav", "kiken.wav"},       // the sound of the panel, by its bare name already
        {"/home/user/media/", "media/"},  // nothing selected: the folder, marked as one
        {"/", "/"},
        {"", ""},
    };
    // A trailing slash is kept with the last folder name, so "/home/user/media/" gives "media/".
    // The root and the empty path have nothing to cut and come back unchanged.
    for (const auto& [path, bare] : names) {
        EXPECT_EQ(StatusLine::bareName(QString::fromUtf8(path)), QString::fromUtf8(bare)) << path;
    }
    EXPECT_EQ(StatusLine::elideMiddle(QStringLiteral("abcdefghij"), 10), QStringLiteral("abcdefghij"));
    // The limit counts the ellipsis. Five leaves four letters, two for each end; eight leaves
    // seven, and the odd one goes to the front: four, the ellipsis, then three. A text of exactly
    // the limit, as above, is left whole.
    EXPECT_EQ(StatusLine::elideMiddle(QStringLiteral("abcdefghij"), 5), QStringLiteral("ab…ij"));
    EXPECT_EQ(StatusLine::elideMiddle(QStringLiteral("長い名前のファイル.avi"), 8),
              QStringLiteral("長い名前…avi"));
}

TEST(StatusLine, AtTheOpeningSizeTheWholeReasonIsOnTheLine) {
    // The reason has to survive while the path gives way. The words looked for later stand only in
    // the parent folder's name, not in longName or the inner folder, so finding them on the line
    // means that more than the bare name was shown.
    const QString folder = QStringLiteral("/home/user/とても長いフォルダーの名前/さらに奥のフォルダー/");
    const QString longName = QStringLiteral(
        "2024年夏の旅行で撮った長い長い名前のビデオファイル_最終版_本当に最終版_コピー(2).avi");
    const struct {
        const char* name;
        FileMessage message;
        const char* reason;  // what must be on the line whole
    } cases[] = {
        {"tune.mid", [](const QString& f) { return messages::noSoundFont(f); },
         "（音源のサウンドフォントがありません。sounds/sf2 に置いてください）"},
        {"clip.avi", [](const QString& f) { return messages::cannotPlay(f, messages::noResponse()); },
         "（開こうとしましたが応答がありません。ファイルが壊れている可能性があります）"},
        {"zzpcm.avi",
         [](const QString& f) {
             return messages::playing(f) + "（" + messages::noVideoDecoder("video/x-avi-unknown") + "）";
         },
         "（この形式の映像を再生する部品がありません: \u2068video/x-avi-unknown\u2069）"},
        {"clip.mpg",
         [](const QString& f) { return messages::deviceMismatch(f, "Motion Picture Experts Group"); },
         "（デバイス「Motion Picture Experts Group」で再生できる形式ではありません）"},
        {"", [](const QString& f) { return messages::fileUnreadable(f, "Permission denied"); },
         "（Permission denied）"},
        {"slow.avi", [](const QString& f) { return messages::stillOpening(f); },
         "開いています（時間がかかっています）"},
    };
    TransportBar bar(nullptr);
    // How much text fits depends on the widths of the letters, so the test names a font instead of
    // taking the default.
    bar.setFont(QFont(QStringLiteral("IPAGothic")));
    bar.resize(274, 49);
    bar.show();
    bar.showSilentMark();  // the mark takes its room beside the time
    StatusLine& line = *bar.status();
    for (const auto& one : cases) {
        // Each message is tried with its own name and with the long one. For the empty name the
        // path ends in a slash, so the line names the inner folder.
        for (const QString& name : {QString::fromUtf8(one.name), longName}) {
            SCOPED_TRACE(name.toStdString());
            // The message is passed as a function, not as finished text, so that the line can fill
            // in a shortened name while the tooltip gets the whole path.
            line.showMessage(one.message, folder + name);
            const QString shown = line.shownText();
            EXPECT_TRUE(shown.contains(QString::fromUtf8(one.reason))) << shown.toStdString();
            EXPECT_FALSE(shown.contains(QStringLiteral("とても長い"))) << shown.toStdString();
            EXPECT_EQ(shownToolTip(line.toolTip()), one.message(folder + name));
            // The letters may shrink to make room for the reason, but not below 9 pixels. The
            // short message after the loop is drawn at 12.
            EXPECT_GE(line.letterPixels(), 9);
            // Measured apart from the line's own layout: the wrapped text fits its room.
            QFont font = line.font();
            // The size is set on a copy of the font, so that the measuring uses the letter size
            // the line reports without changing the line.
            font.setPixelSize(line.letterPixels());
            const QRect room = line.contentsRect();
            const QRect needed = QFontMetrics(font).boundingRect(
                room, Qt::TextWrapAnywhere | Qt::AlignLeft | Qt::AlignTop, shown);
            EXPECT_LE(needed.height(), room.height()) << shown.toStdString();
            // The time and the silent mark share the 274 pixels of the bar, and the status must
            // still be left at least 150 of them.
            EXPECT_GE(room.width(), 150);
        }
    }
    // A short name keeps every letter.
    line.showMessage([](const QString& f) { return messages::playing(f); }, folder + "a.wav");
    EXPECT_EQ(line.shownText(), QStringLiteral("再生中: \u2068a.wav\u2069"));
    EXPECT_EQ(line.letterPixels(), 12);
}

// Names are bytes a stranger chose: a tag, an entity, a right-to-left override, a line break.
// Each shows as its own characters on the line and under the pointer, set apart so that it
// cannot turn the program's words around.
TEST(StatusLine, ANameThatLooksLikeMarkupOrTurnsTextAroundShowsAsItsOwnCharacters) {
    // A slash cannot be part of a file name and would be cut off as a folder, so the first name
    // spells its slashes as entities. Decoding them by mistake would change the text and fail the
    // comparison.
    const QString names[] = {
        QStringLiteral("<img src=&#47;dev&#47;zero>.jpg"),
        QStringLiteral("<font color=#000000>x.wav"),
        QStringLiteral("<b>bold&lt;&amp;.avi"),
        QStringLiteral("two\nlines.wav"),
        QStringLiteral("\u202Eevil.wav"),  // the last: its line is laid out below
    };
    TransportBar bar(nullptr);
    bar.resize(400, 49);
    bar.show();
    StatusLine& line = *bar.status();
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        line.showMessage([](const QString& f) { return messages::cannotPlay(f, messages::unknownFormat()); },
                         QStringLiteral("/media/") + name);
        EXPECT_EQ(line.shownText(), QStringLiteral("再生できません: \u2068") + name +
                                        QStringLiteral("\u2069（ファイルの形式を判別できません）"));
        // An unescaped tag would be swallowed when the tooltip is read as markup, and an entity
        // would turn into another character. Getting the exact name back means that neither
        // happened.
        EXPECT_EQ(shownToolTip(line.toolTip()),
                  QStringLiteral("再生できません: \u2068/media/") + name +
                      QStringLiteral("\u2069（ファイルの形式を判別できません）"));
        EXPECT_EQ(QAccessible::queryAccessibleInterface(&line)->text(QAccessible::Name), line.shownText());
    }
    // Laid out as the line lays it out, the words after a right-to-left override in the name
    // still run left to right, after the name.
    const QString shown = line.shownText();
    // The loop leaves the override name on the line, so this lays out the one text where direction
    // matters.
    QTextLayout layout(shown, line.font());
    layout.beginLayout();
    QTextLine row = layout.createLine();
    // The width is far more than the text needs, so everything lands on one row and the horizontal
    // positions can be compared.
    row.setLineWidth(4000);
    layout.endLayout();
    const int open = int(shown.indexOf(QStringLiteral("（")));
    // The message ends with its closing bracket, so the last index is that bracket.
    const int close = int(shown.size()) - 1;
    EXPECT_LT(row.cursorToX(shown.indexOf(QLatin1Char(':'))), row.cursorToX(open));
    // An override left open runs to the end of the paragraph and would put the closing bracket to
    // the left of the opening one. The isolate marks around the name, U+2068 and U+2069, end its
    // effect with the name.
    EXPECT_LT(row.cursorToX(open), row.cursorToX(close)) << "the reason is turned around";
}

}  // namespace
}  // namespace velmira::test
