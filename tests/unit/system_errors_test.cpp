// The reasons the user reads for a failed system call: the same errno reads the same in the
// folder lists, the player and the viewer, naming a folder or a file as the case may be.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "base/SystemErrors.h"

namespace velmira {
namespace {

TEST(SystemErrors, EachErrnoGivesItsReasonForAFolderAndForAFile) {
    const struct {
        int error;
        const char* folder;
        const char* file;
    } cases[] = {
        {ENOENT, "フォルダーが見つかりません", "ファイルが見つかりません"},
        // Opening a file, a folder on its way that is a file means the file is not there.
        {ENOTDIR, "フォルダーではありません", "ファイルが見つかりません"},
        {EACCES, "アクセスが拒否されました", "ファイルを読む権限がありません"},
        {EPERM, "アクセスが拒否されました", "ファイルを読む権限がありません"},
        {ELOOP, "シンボリックリンクが循環しています", "シンボリックリンクが循環しています"},
        {ENAMETOOLONG, "パスが長すぎます", "パスが長すぎます"},
        {ENOMEDIUM, "メディアが入っていません", "メディアが入っていません"},
        {ESTALE, "ドライブに接続できません", "ドライブに接続できません"},
        {EHOSTDOWN, "ドライブに接続できません", "ドライブに接続できません"},
        {EIO, "読み込み中にエラーが起きました", "読み込み中にエラーが起きました"},
    };
    for (const auto& one : cases) {
        SCOPED_TRACE(one.error);
        EXPECT_EQ(systemReason(one.error, ReadTarget::Folder).toStdString(), one.folder);
        EXPECT_EQ(systemReason(one.error, ReadTarget::File).toStdString(), one.file);
    }
}

TEST(SystemErrors, AnErrnoWithoutWordsOfItsOwnShowsItsNumberAndTheSystemText) {
    const std::string expected = "エラー " + std::to_string(EMFILE) + ": " + std::strerror(EMFILE);
    EXPECT_EQ(systemReason(EMFILE, ReadTarget::Folder).toStdString(), expected);
    EXPECT_EQ(systemReason(EMFILE, ReadTarget::File).toStdString(), expected);
}

}  // namespace
}  // namespace velmira
