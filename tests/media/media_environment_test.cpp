// The environment the program sets for its media libraries before any thread starts: with no
// runtime folder, GStreamer's code generator writes no file into the home folder.

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <QFile>
#include <QProcess>
#include <cstdlib>
#include <string>

#include "media/MediaEnvironment.h"
#include "tests/media/media_fixtures.h"
#include "tests/widgets/browser_fixture.h"

namespace velmira::test {
namespace {

// Run by the next test in a process of its own, with a home folder of its own and no
// runtime folder: a film plays through the converter and scaler, whose code is generated.
TEST(DISABLED_EnvironmentChild, Run) {
    // The test programs make a runtime folder of their own when the session has none; this
    // one stands for a session without it. Nothing of the media libraries has started yet.
    unsetenv("XDG_RUNTIME_DIR");
    prepareMediaEnvironment();
    const QString folder = qEnvironmentVariable("VELMIRA_ENVIRONMENT_DIR");
    MediaPane pane(folder);
    pane.play(QStringLiteral("clip.avi"));
    EXPECT_TRUE(pane.waitForEnd()) << pane.player->statusText().toStdString();
}

TEST(Environment, NoCodeFileIsWrittenIntoTheHomeFolderWithoutARuntimeFolder) {
    TempFolder folder;
    makeFolder(folder.file("home"));
    // Larger than the display area: it is scaled down, in generated code.
    ASSERT_EQ(samples::writeVideo(folder.file("clip.avi"), samples::VideoContainer::Avi, 640, 480, 10), "");
    // The generator makes its file and removes it at once: only a watch on the folder sees it.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, folder.file("home").c_str(), IN_CREATE), 0);

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), QString::fromStdString(folder.file("home")));
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    environment.remove(QStringLiteral("ORC_CODE"));
    environment.insert(QStringLiteral("VELMIRA_ENVIRONMENT_DIR"), folder.qpath());
    child.setProcessEnvironment(environment);
    child.start(QFile::symLinkTarget(QStringLiteral("/proc/self/exe")),
                {QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=DISABLED_EnvironmentChild.Run")});
    ASSERT_TRUE(child.waitForFinished(90000));
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();

    std::string created;
    alignas(inotify_event) char events[16384];
    for (ssize_t size; (size = ::read(watch, events, sizeof events)) > 0;) {
        for (char* at = events; at < events + size;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            if (event->len > 0) {
                created += std::string(event->name) + " ";
            }
            at += sizeof(inotify_event) + event->len;
        }
    }
    ::close(watch);
    // GStreamer's registry lies under .cache, the library's own cache.
    EXPECT_EQ(created.find("orcexec"), std::string::npos) << created;
}

}  // namespace
}  // namespace velmira::test
