#include <gtest/gtest.h>
#include <unistd.h>

#include <QTest>
#include <cstdlib>

#include "app/Form1.h"
#include "base/Messages.h"
#include "controls/CommandButton.h"
#include "controls/PictureBox.h"
#include "media/MediaStart.h"
#include "media/PlayerControl.h"
#include "tests/support/TestSupport.h"
#include "tools/samples/Samples.h"

namespace velmira {
namespace {

TEST(OpeningThePanel, PlaysKikenWavFromTheCurrentFolderToItsEnd) {
    test::InTempFolder here;
    ASSERT_EQ(samples::writeChimeWav(here.folder().file("kiken.wav"), 0.5), "");
    Form1 window(AudioOutput::Silent);
    window.show();
    window.Command1->click();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return window.MMControl1->statusText().startsWith(QStringLiteral("再生中: ")); }, 10000))
        << window.MMControl1->statusText().toStdString();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return window.MMControl1->statusText().startsWith(QStringLiteral("再生終了: ")); }, 15000))
        << window.MMControl1->statusText().toStdString();
    EXPECT_TRUE(window.MMControl1->statusText().contains(QStringLiteral("kiken.wav")));

    window.Command1->click();
    EXPECT_EQ(window.MMControl1->engineState(), EngineState::Closed);
    EXPECT_FALSE(window.MMControl1->isVisible());
}

// With a registry still to be built, GStreamer takes a good part of a second to start: the
// click does not wait for it, the line says the file is opening, and it plays once the
// engine has started.
TEST(OpeningThePanel, AClickBeforeTheEngineHasStartedOpensKikenWavWhenItHas) {
    test::InTempFolder here;
    ASSERT_EQ(samples::writeChimeWav(here.folder().file("kiken.wav"), 0.5), "");
    ASSERT_FALSE(mediaStarted()) << "each test runs in a process of its own";
    setenv("GST_REGISTRY", here.folder().file("registry.bin").c_str(), 1);
    Form1 window(AudioOutput::Silent);
    window.show();
    window.Command1->click();
    // The engine has not been asked yet: it would have said at once that it plays silently.
    EXPECT_FALSE(mediaStarted());
    EXPECT_EQ(window.MMControl1->engineState(), EngineState::Opening);
    EXPECT_EQ(window.MMControl1->statusText(), messages::opening(QStringLiteral("kiken.wav")));
    // It plays, and the half-second sound may have ended by the time the line is read.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const QString status = window.MMControl1->statusText();
            return status == messages::playing(QStringLiteral("kiken.wav")) ||
                   status == messages::finished(QStringLiteral("kiken.wav"));
        },
        20000))
        << window.MMControl1->statusText().toStdString();
}

TEST(OpeningThePanel, WithoutKikenWavThePanelOpensAndTheStatusSaysSo) {
    test::InTempFolder here;
    Form1 window(AudioOutput::Silent);
    window.show();
    window.Command1->click();
    EXPECT_TRUE(window.Picture1->isVisible());
    EXPECT_TRUE(window.MMControl1->isVisible());
    // Read without a wait, so the click itself must have set the status.
    EXPECT_EQ(window.MMControl1->statusText(), messages::fileMissing(QStringLiteral("kiken.wav")));
    // A close with nothing open, and a second opening, are harmless.
    window.Command1->click();
    window.Command1->click();
    EXPECT_EQ(window.MMControl1->statusText(), messages::fileMissing(QStringLiteral("kiken.wav")));
}

}  // namespace
}  // namespace velmira
