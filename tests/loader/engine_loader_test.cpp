// The program's engine as the program gets it: a stand-in until the engine's module is
// loaded, which keeps what it is told and hands it on. Linked without the engine's library,
// this test finds the module where the build tree keeps it, as the program does.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QTest>

#include "media/EngineFactory.h"
#include "tests/support/TestSupport.h"
#include "tools/samples/Samples.h"

namespace velmira {
namespace {

struct Heard final : MediaEngineListener {
    bool ready = false;
    bool ended = false;
    QString error;
    QSize firstFrame;
    void engineReady() override { ready = true; }
    void engineError(const EngineFailure& failure) override {
        error = failure.detail.isEmpty() ? QStringLiteral("error") : failure.detail;
    }
    void engineMissingDecoder(const QString& description) override { error = description; }
    void engineEndOfStream() override { ended = true; }
    void engineStarted() override {}
    void engineSilent() override {}
    void engineVideoFrame(const QImage& frame) override {
        if (firstFrame.isEmpty()) {
            firstFrame = frame.size();
        }
    }
};

TEST(EngineLoader, TheStandInKeepsTheDisplayBoundsUntilTheModuleLoadsAndHandsThemOn) {
    test::TempFolder folder;
    const std::string video = folder.file("wide.avi");
    ASSERT_EQ(samples::writeVideo(video, samples::VideoContainer::Avi, 640, 480, 10), "");

    Heard heard;
    const std::unique_ptr<MediaEngine> engine = makeMediaEngine(heard, AudioOutput::Silent);
    // Before anything is loaded the player sees a closed engine.
    EXPECT_EQ(engine->state(), EngineState::Closed);
    EXPECT_EQ(engine->positionMs(), 0);
    EXPECT_FALSE(engine->hasVideo());
    engine->setVideoBounds(QSize(317, 261));

    EngineFailure failure;
    ASSERT_TRUE(engine->open(QByteArray::fromStdString(video), &failure)) << failure.detail.toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return heard.ready || !heard.error.isEmpty(); }, 20000));
    ASSERT_TRUE(heard.error.isEmpty()) << heard.error.toStdString();
    engine->play();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !heard.firstFrame.isEmpty(); }, 20000));
    // The bounds given before the module was loaded reached the engine: the 640 x 480 frames
    // come as small as the display area, 317 x 238.
    EXPECT_EQ(heard.firstFrame, QSize(317, 238));
    EXPECT_TRUE(engine->hasVideo());
    engine->close();
    EXPECT_TRUE(waitForMediaTeardowns(5000));
}

}  // namespace
}  // namespace velmira
