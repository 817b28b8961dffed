// A picture that will not open says why, with the reasons the folder lists and the player give.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/widgets/browser_fixture.h"
#include "viewer/PictureLoader.h"
#include "viewer/PictureViewer.h"

namespace velmira::test {
namespace {

// Loads with no window, so the tests compare the bare reason without the message that names the
// file.
QString reasonFor(const std::string& path) {
    return failureReason(loadPicture(QString::fromStdString(path)));
}

TEST(ViewerOpenFailure, TheSystemsRefusalIsNamed) {
    TempFolder folder;
    // Each link names the other, so opening a.jpg leads to b.jpg and back until the system gives
    // up with ELOOP.
    ASSERT_EQ(::symlink("b.jpg", folder.file("a.jpg").c_str()), 0);
    ASSERT_EQ(::symlink("a.jpg", folder.file("b.jpg").c_str()), 0);
    EXPECT_EQ(reasonFor(folder.file("a.jpg")), QStringLiteral("シンボリックリンクが循環しています"));
    writeFile(folder.file("plain.txt"), "not a folder");
    // A path through a regular file fails with ENOTDIR, not ENOENT, yet is told as a file not
    // found.
    EXPECT_EQ(reasonFor(folder.file("plain.txt/inside.jpg")), QStringLiteral("ファイルが見つかりません"));

    writeFile(folder.file("locked.jpg"), "\xFF\xD8\xFF");
    ASSERT_EQ(::chmod(folder.file("locked.jpg").c_str(), 0), 0);
    WithoutFileOverride asAUser;
    // Mode 000 does not stop a process with root's rights, so a real open tells whether the
    // refusal expected below can happen here.
    if (const int readable = ::open(folder.file("locked.jpg").c_str(), O_RDONLY); readable >= 0) {
        ::close(readable);
        GTEST_SKIP() << "this process reads files of mode 000 and cannot give up that right";
    }
    EXPECT_EQ(reasonFor(folder.file("locked.jpg")), QStringLiteral("ファイルを読む権限がありません"));
}

}  // namespace
}  // namespace velmira::test
