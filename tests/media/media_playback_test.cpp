// Each of the six media types plays from start to end through the double-click handler.

#include <gtest/gtest.h>

#include <QFile>

#include "base/FileNames.h"
#include "base/Messages.h"
#include "tests/media/media_fixtures.h"
#include "tests/support/TestSupport.h"

namespace velmira::test {
namespace {

// Writes small generated media files into a temporary folder, plays them through a MediaPane and
// checks what the player, the status line, the position bar and the display then show. The
// parameterised test takes one entry of mediaSamples() through open, play, end and close. The
// Playback tests after it cover where the picture is drawn, a file started over another, awkward
// file names, and silence when nothing is open. The waits run Qt's event loop, so signals and
// repaints are handled during them; checks without a wait demand an effect that is already there.
class EveryType : public ::testing::TestWithParam<MediaSample> {};

TEST_P(EveryType, PlaysToItsEndWithRisingReportsAndTheRightLength) {
    const MediaSample& sample = GetParam();
    TempFolder folder;
    ASSERT_EQ(sample.write(folder.file(sample.name)), "");
    MediaPane pane(folder.qpath());
    QSignalSpy reports(pane.player, &PlayerControl::controlEvent);

    pane.play(QString::fromLatin1(sample.name));
    ASSERT_TRUE(pane.player->deviceOpen()) << pane.player->statusText().toStdString();

    std::vector<std::int32_t> positions;
    // What the status line says while the position runs, well into the file and before its end.
    std::vector<QString> whilePlaying;
    // The window is the connection's context object, so the connection ends with it. The lambda
    // keeps references to this test's locals and ignores every event but position reports.
    QObject::connect(pane.player, &PlayerControl::controlEvent, pane.window.get(), [&](int number, auto&&) {
        if (number == int(PlayerEvent::PositionReport)) {
            positions.push_back(pane.position());
            // A report at 399 ms is too early to count and one at 400 ms counts. Once the end is
            // reached the line has its other wording, so those reports are left out.
            if (positions.back() >= 400 && !pane.player->atEnd()) {
                whilePlaying.push_back(pane.player->statusText());
            }
        }
    });
    ASSERT_TRUE(pane.waitForEnd()) << pane.player->statusText().toStdString();
    ASSERT_FALSE(whilePlaying.empty());
    // U+2068 and U+2069 isolate the path's text direction from the words around it. More text may
    // follow the path while playing, hence the prefix check; at the end the whole line must match.
    const QString playingLine =
        QStringLiteral("再生中: \u2068") + folder.qpath() + "/" + sample.name + "\u2069";
    for (const QString& status : whilePlaying) {
        EXPECT_TRUE(status.startsWith(playingLine)) << status.toStdString();
    }
    EXPECT_EQ(pane.player->statusText(),
              QStringLiteral("再生終了: \u2068") + folder.qpath() + "/" + sample.name + "\u2069");
    // Without a sound device the line is what it is for any file; the mark beside the time
    // tells of the silence.
    EXPECT_FALSE(pane.player->statusText().contains(QStringLiteral("音声デバイス")));

    const std::int32_t length = pane.length();
    EXPECT_NEAR(length, sample.lengthMs, sample.frameMs);
    // Reports came during playback, never went back, and the last one put the bar at the end.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !positions.empty() && positions.back() == length; }, kWaitMs));
    ASSERT_GE(positions.size(), 3u);
    // Equal neighbours pass, as in 0, 100, 100, 200; a step back fails. The count after it needs a
    // position strictly between 0 and the length, so a jump from 0 straight to the end fails too.
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    EXPECT_GT(std::count_if(positions.begin(), positions.end(),
                            [&](std::int32_t p) { return p > 0 && p < length; }),
              0);
    EXPECT_EQ(pane.bar->maximum(), length);
    EXPECT_EQ(pane.bar->value(), length);

    if (sample.video) {
        EXPECT_GT(pane.display->videoFramesShown(), 3u);
        EXPECT_TRUE(pane.display->showingVideo());
    } else {
        EXPECT_EQ(pane.display->videoFramesShown(), 0u);
    }
    // Nothing is waited for after this call: the picture must be gone and the status changed by
    // the time it returns.
    pane.playback.closeRequest();
    EXPECT_FALSE(pane.display->showingVideo());
    EXPECT_EQ(pane.player->statusText(), messages::closed());
}

INSTANTIATE_TEST_SUITE_P(Media, EveryType, ::testing::ValuesIn(mediaSamples()),
                         [](const ::testing::TestParamInfo<MediaSample>& info) {
                             // GoogleTest takes only letters, digits and underscores in these
                             // names, so clip.avi becomes clip_avi.
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '.', '_');
                             return name;
                         });

TEST(Playback, VideoIsDrawnInsideTheDisplayAreaScaledWithItsAspectKept) {
    TempFolder folder;
    // A wide picture: bars of the persistent image stay above and below it.
    ASSERT_EQ(samples::writeVideo(folder.file("wide.avi"), samples::VideoContainer::Avi, 320, 120, 30), "");
    MediaPane pane(folder.qpath());
    pane.display->image()->fill(Pixel(0xFF00FF00u));  // green persistent image
    pane.play(QStringLiteral("wide.avi"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane.display->videoFramesShown() > 2; }, kWaitMs))
        << pane.player->statusText().toStdString();
    const QImage shown = pane.display->grab().toImage();
    const QSize inner = pane.display->innerSize();
    // 320 × 120 fitted into the inner width: the video's height is inner.width() * 120 / 320.
    const int videoHeight = inner.width() * 120 / 320;
    // The border is added because the inner size excludes it while the grabbed picture includes
    // it. In an inner area of 320 by 240 the video is 120 high, with a bar of 60 rows above and
    // below.
    const int top = PictureBox::kBorder + (inner.height() - videoHeight) / 2;
    EXPECT_EQ(shown.pixelColor(PictureBox::kBorder + 5, PictureBox::kBorder + 2), QColor(0, 255, 0));
    EXPECT_NE(shown.pixelColor(PictureBox::kBorder + inner.width() / 2, top + videoHeight / 2),
              QColor(0, 255, 0));
    EXPECT_EQ(shown.pixelColor(PictureBox::kBorder + 5, PictureBox::kBorder + inner.height() - 3),
              QColor(0, 255, 0));
    pane.playback.closeRequest();
    const QImage after = pane.display->grab().toImage();
    // The same centre pixel that differed from green during playback must be green again, so the
    // video may not have been painted into the persistent image itself.
    EXPECT_EQ(after.pixelColor(PictureBox::kBorder + inner.width() / 2, top + videoHeight / 2),
              QColor(0, 255, 0));
}

TEST(Playback, ADoubleClickWhileAFilePlaysStartsTheNewOneFromItsBeginning) {
    TempFolder folder;
    // Twenty seconds keep this file playing when the second one starts.
    ASSERT_EQ(samples::writeChimeWav(folder.file("long.wav"), 20.0), "");
    ASSERT_EQ(mediaSample("clip.avi").write(folder.file("clip.avi")), "");
    MediaPane pane(folder.qpath());
    pane.play(QStringLiteral("long.wav"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane.position() > 300; }, kWaitMs));
    pane.play(QStringLiteral("clip.avi"));
    // Read before events run again: the old position, already past 300, must not survive the new
    // start.
    EXPECT_LT(pane.position(), 300);
    ASSERT_TRUE(pane.waitForEnd()) << pane.player->statusText().toStdString();
    EXPECT_NEAR(pane.length(), 1000, 67);
    EXPECT_GT(pane.display->videoFramesShown(), 3u);
}

TEST(Playback, NamesWithSpacesMarksJapaneseAndForeignBytesPlay) {
    TempFolder folder;
    // In a URI, an unescaped # or ? would cut the name short and %20 would turn into a space. The
    // last name holds lone 0xE9 bytes, which are not valid UTF-8.
    const QList<QByteArray> names{
        "with space.wav",
        "hash#1.wav",
        "per%20cent.wav",
        "what?.wav",
        QByteArray("日本語の音.wav"),
        QByteArray("latin1-\xe9t\xe9.wav"),
    };
    for (const QByteArray& name : names) {
        // The file is created under its raw bytes but played by its decoded name, so decoding must
        // lose nothing that is needed to find the file again.
        ASSERT_EQ(samples::writeChimeWav(folder.path() + "/" + name.toStdString(), 0.3), "");
    }
    MediaPane pane(folder.qpath());
    for (const QByteArray& name : names) {
        SCOPED_TRACE(name.toStdString());
        pane.play(decodeFileName(name));
        ASSERT_TRUE(pane.waitForEnd()) << pane.player->statusText().toStdString();
        EXPECT_NEAR(pane.length(), 300, 20);
        EXPECT_TRUE(pane.player->statusText().contains(displayFileName(decodeFileName(name))));
    }
}

TEST(Playback, ReportsComeAtTheIntervalOnlyWhileADeviceIsOpen) {
    TempFolder folder;
    ASSERT_EQ(samples::writeChimeWav(folder.file("long.wav"), 20.0), "");
    MediaPane pane(folder.qpath());
    QSignalSpy events(pane.player, &PlayerControl::controlEvent);
    // wait() returns false when its 300 ms pass without a signal.
    EXPECT_FALSE(events.wait(300)) << "a report came with nothing open";
    EXPECT_EQ(events.count(), 0);  // nothing open yet
    pane.play(QStringLiteral("long.wav"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return events.count() >= 5; }, kWaitMs));
    // The file is far from its end after five events, so an event of another kind here is an
    // error.
    for (const QList<QVariant>& event : events) {
        EXPECT_EQ(event.at(0).toInt(), int(PlayerEvent::PositionReport));
    }
    pane.playback.closeRequest();
    // Cleared after the close, so whatever was emitted up to then is not counted, only what comes
    // later.
    events.clear();
    EXPECT_FALSE(events.wait(300)) << "a report came after the device was closed";
    EXPECT_EQ(events.count(), 0);
}

}  // namespace
}  // namespace velmira::test
