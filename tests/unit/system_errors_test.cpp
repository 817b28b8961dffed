// The reasons the user reads for a failed system call: the same errno reads the same in the
// folder lists, the player and the viewer, naming a folder or a file as the case may be.

#include <gtest/gtest.h>

#include <QRegularExpression>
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
        {EMFILE, "このプログラムが開いているファイルが多すぎます",
         "このプログラムが開いているファイルが多すぎます"},
        {ENFILE, "システム全体で開いているファイルが多すぎます",
         "システム全体で開いているファイルが多すぎます"},
        {ENXIO, "デバイスが見つからないか、接続されていません",
         "デバイスが見つからないか、接続されていません"},
        {ENODEV, "デバイスが見つからないか、接続されていません",
         "デバイスが見つからないか、接続されていません"},
        {EOVERFLOW, "ファイルが大きすぎて扱えません", "ファイルが大きすぎて扱えません"},
        {ETXTBSY, "ファイルがほかのプログラムに使われています", "ファイルがほかのプログラムに使われています"},
        {EROFS, "読み取り専用のドライブです", "読み取り専用のドライブです"},
        {ENOMEM, "メモリが足りません", "メモリが足りません"},
    };
    for (const auto& one : cases) {
        SCOPED_TRACE(one.error);
        EXPECT_EQ(systemReason(one.error, ReadTarget::Folder).toStdString(), one.folder);
        EXPECT_EQ(systemReason(one.error, ReadTarget::File).toStdString(), one.file);
    }
}

// The system's text is English: no errno the kernel defines may bring a Latin letter into the
// reason, and one nobody knows shows only its number.
TEST(SystemErrors, NoErrnoReadsInTheSystemsOwnWords) {
    for (int error = 1; error <= 133; ++error) {
        SCOPED_TRACE(std::string(std::strerror(error)));
        for (const ReadTarget target : {ReadTarget::Folder, ReadTarget::File}) {
            const QString reason = systemReason(error, target);
            EXPECT_FALSE(reason.isEmpty());
            EXPECT_FALSE(reason.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))))
                << reason.toStdString();
        }
    }
    EXPECT_EQ(systemReason(9999, ReadTarget::File).toStdString(), "システムのエラーです（番号 9999）");
}

}  // namespace
}  // namespace velmira
