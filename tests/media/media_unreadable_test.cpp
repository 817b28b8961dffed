// A media file the user may not read: the player refuses it before opening, and the status
// line gives the reason in the words of the rest of the program.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/media/media_fixtures.h"
#include "tests/widgets/browser_fixture.h"

namespace velmira::test {
namespace {

TEST(MediaUnreadable, APermissionDeniedFileSaysWhyInJapanese) {
    TempFolder folder;
    ASSERT_EQ(samples::writeChimeWav(folder.file("locked.wav"), 0.3), "");
    ASSERT_EQ(::chmod(folder.file("locked.wav").c_str(), 0), 0);
    // Inside a folder that may not be searched, even stat() is refused.
    makeFolder(folder.file("shut"));
    ASSERT_EQ(samples::writeChimeWav(folder.file("shut/inside.wav"), 0.3), "");
    ASSERT_EQ(::chmod(folder.file("shut").c_str(), 0), 0);
    WithoutFileOverride asAUser;
    if (!WithoutFileOverride::modeIsEnforced(folder.file("shut"))) {
        GTEST_SKIP() << "this process reads files of mode 000 and cannot give up that right";
    }
    MediaPane pane(folder.qpath());
    for (const char* name : {"locked.wav", "shut/inside.wav"}) {
        SCOPED_TRACE(name);
        const QString path = folder.qpath() + "/" + name;
        pane.player->setDispatchProperty(DispatchId::FileName, path);
        pane.player->setDispatchProperty(DispatchId::Command, QStringLiteral("open"));
        EXPECT_EQ(pane.player->statusText(), QStringLiteral("ファイルを読めません: \u2068") + path +
                                                 QStringLiteral("\u2069（ファイルを読む権限がありません）"));
        EXPECT_FALSE(pane.player->deviceOpen());
    }
}

}  // namespace
}  // namespace velmira::test
