// The program's engine as the program gets it: from the engine's module, loaded the first
// time it is needed. Linked without the engine's library, this test finds the module where
// the build tree keeps it, as the program does; a copy of the test in a folder without the
// module plays nothing, says so, and logs why.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLoggingCategory>
#include <QProcess>
#include <QTest>
#include <mutex>
#include <vector>

#include "base/Messages.h"
#include "media/ContentType.h"
#include "media/EngineFactory.h"
#include "media/PlayerControl.h"
#include "media/SoundFont.h"
#include "tests/support/TestSupport.h"
#include "tools/samples/Samples.h"

namespace velmira {
namespace {

struct Heard final : MediaEngineListener {
    bool ready = false;
    QString error;
    QSize firstFrame;
    void engineReady() override { ready = true; }
    void engineError(const EngineFailure& failure) override {
        error = failure.detail.isEmpty() ? QStringLiteral("error") : failure.detail;
    }
    void engineMissingDecoder(const QString& description) override { error = description; }
    void engineEndOfStream() override {}
    void engineStarted() override {}
    void engineSilent() override {}
    void engineVideoFrame(const QImage& frame) override {
        if (firstFrame.isEmpty()) {
            firstFrame = frame.size();
        }
    }
};

TEST(EngineLoader, TheEngineAndTheLookAtAFileComeFromTheModule) {
    test::TempFolder folder;
    const std::string video = folder.file("wide.avi");
    ASSERT_EQ(samples::writeVideo(video, samples::VideoContainer::Avi, 640, 480, 10), "");
    const QByteArray name = QByteArray::fromStdString(video);

    const ContentProbe probe = probeContents(name);
    EXPECT_EQ(probe.result, ContentProbe::Result::Known);
    EXPECT_EQ(probe.mediaType, QStringLiteral("video/x-msvideo"));
    // A file of the program's own that is not MIDI lacks no soundfont.
    EXPECT_FALSE(soundFontIsWhatLacks(QStringLiteral("H.264 decoder")));

    Heard heard;
    const std::unique_ptr<MediaEngine> engine = makeMediaEngine(heard, AudioOutput::Silent);
    ASSERT_TRUE(engine);
    EXPECT_EQ(engine->state(), EngineState::Closed);
    engine->setVideoBounds(QSize(317, 261));
    EngineFailure failure;
    ASSERT_TRUE(engine->open(name, &failure)) << failure.detail.toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return heard.ready || !heard.error.isEmpty(); }, 20000));
    ASSERT_TRUE(heard.error.isEmpty()) << heard.error.toStdString();
    engine->play();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !heard.firstFrame.isEmpty(); }, 20000));
    // The 640 x 480 frames come as small as the display area, 317 x 238.
    EXPECT_EQ(heard.firstFrame, QSize(317, 238));
    EXPECT_TRUE(engine->hasVideo());
    engine->close();
    EXPECT_TRUE(waitForMediaTeardowns(5000));
}

// Runs in a copy of this program that has no module beside it (below).
struct Warnings {
    static std::vector<QString>& seen() {
        static std::vector<QString> all;
        return all;
    }
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (type == QtWarningMsg && context.category && QByteArray(context.category) == "velmira.media") {
            seen().push_back(text);
        }
    }
};

TEST(EngineMissing, NothingOpensAndTheLogSaysWhyOnce) {
    ASSERT_FALSE(
        QFile::exists(QCoreApplication::applicationDirPath() + "/../lib/velmira/libvelmira-engine.so"));
    const QtMessageHandler previous = qInstallMessageHandler(&Warnings::handler);
    test::TempFolder folder;
    const std::string sound = folder.file("kiken.wav");
    ASSERT_EQ(samples::writeChimeWav(sound), "");

    QString reason;
    EXPECT_FALSE(startMedia(&reason));
    EXPECT_TRUE(reason.contains(QLatin1String("libvelmira-engine.so"))) << reason.toStdString();
    EXPECT_EQ(probeContents(QByteArray::fromStdString(sound)).result, ContentProbe::Result::Unknown);

    // The player still answers: its status line says the file cannot be played.
    PlayerControl player(nullptr, AudioOutput::Silent);
    player.setDispatchProperty(DispatchId::FileName, QString::fromStdString(sound));
    player.setDispatchProperty(DispatchId::Command, QStringLiteral("open"));
    // The open waits for the engine's start, which fails without the module.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !player.deviceOpen(); }, 10000));
    EXPECT_FALSE(player.deviceOpen());
    EXPECT_EQ(player.engineState(), EngineState::Closed);
    EXPECT_TRUE(player.statusText().contains(messages::playbackProblem()))
        << player.statusText().toStdString();
    player.setDispatchProperty(DispatchId::Command, QStringLiteral("play"));
    EXPECT_EQ(player.engineState(), EngineState::Closed);
    EXPECT_TRUE(waitForMediaTeardowns(100));

    qInstallMessageHandler(previous);
    ASSERT_EQ(Warnings::seen().size(), 1u);
    EXPECT_TRUE(Warnings::seen()[0].contains(QLatin1String("could not be loaded")))
        << Warnings::seen()[0].toStdString();
}

TEST(EngineLoader, WithoutTheModuleThePlayerSaysItCannotPlay) {
    test::TempFolder folder;
    const QString copy = folder.qpath() + QStringLiteral("/bin/velmira_loader_tests");
    ASSERT_TRUE(QDir().mkpath(folder.qpath() + QStringLiteral("/bin")));
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationFilePath(), copy));
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(copy, {QStringLiteral("--gtest_filter=EngineMissing.*")});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QLatin1String("[  PASSED  ] 1 test"))) << output.toStdString();
}

}  // namespace
}  // namespace velmira
