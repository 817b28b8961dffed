// How playback ends when the file or the memory gives out: the status line says what
// happened, not that the file played to its end or lacks what it has.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QFile>
#include <QProcess>
#include <fstream>
#include <string>

#include "base/Messages.h"
#include "media/SoundFont.h"
#include "tests/media/media_fixtures.h"
#include "tests/support/Sanitized.h"

namespace velmira::test {
namespace {

// A sound cut to a quarter while it plays: it ends as a cut file, not as a finished one.
TEST(Endings, AFileCutWhileItPlaysSaysItWasCut) {
    TempFolder folder;
    const std::string path = folder.file("long.wav");
    ASSERT_EQ(samples::writeChimeWav(path, 4.0), "");
    MediaPane pane(folder.qpath());
    pane.play(QStringLiteral("long.wav"));
    ASSERT_TRUE(pane.waitForStatus(QStringLiteral("再生中")));
    QTest::qWait(300);
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    ASSERT_EQ(::truncate(path.c_str(), std::streamoff(file.tellg()) / 4), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !pane.player->deviceOpen() || pane.player->atEnd(); }, kWaitMs));
    EXPECT_EQ(pane.player->statusText(),
              QStringLiteral("再生できません: \u2068") + folder.qpath() +
                  QStringLiteral("/long.wav\u2069（ファイルが途中で切れています）"));
    EXPECT_FALSE(pane.player->atEnd());
}

// Run by the next test in a process of its own: memory is capped a little above what the
// process holds once a sound has played, and the tune is played.
TEST(DISABLED_MidiUnderACap, Run) {
    const QString folder = qEnvironmentVariable("VELMIRA_ENDINGS_DIR");
    MediaPane pane(folder);
    pane.play(QStringLiteral("chime.wav"));
    EXPECT_TRUE(pane.waitForEnd());
    std::ifstream status("/proc/self/status");
    long mappedKilobytes = 0;
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmSize:", 0) == 0) {
            mappedKilobytes = std::stol(line.substr(7));
        }
    }
    // The soundfont alone takes more than this.
    const rlimit cap{(rlim_t(mappedKilobytes) + rlim_t(64) * 1024) * 1024, RLIM_INFINITY};
    ASSERT_EQ(setrlimit(RLIMIT_AS, &cap), 0);
    pane.play(QStringLiteral("tune.mid"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !pane.player->deviceOpen() || pane.player->atEnd(); }, kWaitMs));
    QFile result(qEnvironmentVariable("VELMIRA_ENDINGS_RESULT"));
    ASSERT_TRUE(result.open(QIODevice::WriteOnly));
    result.write(pane.player->statusText().toUtf8());
}

// With a soundfont installed and too little memory to load it, a MIDI file says memory is
// short, not that there is no soundfont.
TEST(Endings, AMidiFileShortOfMemorySaysSoAndNotThatASoundFontLacks) {
    if (kSanitized) {
        GTEST_SKIP() << "a sanitizer's allocator reserves more address space than the cap leaves";
    }
    if (!soundFontInstalled()) {
        GTEST_SKIP() << "no soundfont installed";
    }
    TempFolder folder;
    ASSERT_EQ(samples::writeChimeWav(folder.file("chime.wav"), 0.3), "");
    ASSERT_EQ(samples::writeMidi(folder.file("tune.mid")), "");
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VELMIRA_ENDINGS_DIR"), folder.qpath());
    environment.insert(QStringLiteral("VELMIRA_ENDINGS_RESULT"),
                       QString::fromStdString(folder.file("result")));
    // As the program sets it: the synthesiser's soundfont is read on one thread.
    environment.insert(QStringLiteral("OMP_NUM_THREADS"), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.start(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")),
                {QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=DISABLED_MidiUnderACap.Run")});
    ASSERT_TRUE(child.waitForFinished(90000));
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
    QFile result(QString::fromStdString(folder.file("result")));
    ASSERT_TRUE(result.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(result.readAll()),
              QStringLiteral("再生できません: \u2068") + folder.qpath() +
                  QStringLiteral("/tune.mid\u2069（メモリが足りません）"));
}

}  // namespace
}  // namespace velmira::test
