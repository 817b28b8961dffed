// Started in a folder whose path is longer than the system takes in one call.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "app/Form1.h"
#include "controls/FileList.h"
#include "controls/FolderList.h"
#include "controls/ListNotice.h"
#include "tests/support/TestSupport.h"
#include "tests/widgets/browser_fixture.h"

namespace velmira::test {
namespace {

// Each step is made and entered relative to the last, so no call ever sees the whole path.
class DeepFolder {
public:
    DeepFolder(const std::string& root, int levels) : root_(root) {
        const std::string step(200, 'd');
        int at = ::open(root.c_str(), O_RDONLY | O_DIRECTORY);
        for (int level = 0; level < levels && at >= 0; ++level) {
            ::mkdirat(at, step.c_str(), 0755);
            const int next = ::openat(at, step.c_str(), O_RDONLY | O_DIRECTORY);
            ::close(at);
            at = next;
        }
        if (at >= 0) {
            ::close(::openat(at, "deep.wav", O_WRONLY | O_CREAT, 0644));
            deepest_ = at;
        }
    }
    ~DeepFolder() {
        if (deepest_ >= 0) {
            ::close(deepest_);
        }
        const int at = ::open(root_.c_str(), O_RDONLY | O_DIRECTORY);
        removeInside(at, std::string(200, 'd'));
        ::close(at);
    }
    int descriptor() const { return deepest_; }

private:
    // The tree is one chain of folders with a file at its foot; removed from the foot up.
    static void removeInside(int at, const std::string& step) {
        const int next = ::openat(at, step.c_str(), O_RDONLY | O_DIRECTORY);
        if (next < 0) {
            return;
        }
        removeInside(next, step);
        ::unlinkat(next, "deep.wav", 0);
        ::close(next);
        ::unlinkat(at, step.c_str(), AT_REMOVEDIR);
    }
    std::string root_;
    int deepest_ = -1;
};

TEST(BrowserLongPath, StartedDeeperThanPathMaxTheFileListNamesTheFolderAndTheReason) {
    TempFolder folder;
    DeepFolder deep(folder.path(), PATH_MAX / 200 + 2);
    ASSERT_GE(deep.descriptor(), 0);
    char previous[PATH_MAX];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(fchdir(deep.descriptor()), 0);
    {
        Form1 form(AudioOutput::Silent);
        // The start of the path and its end, and the reason after them, all in sight.
        const QString start = folder.qpath().left(30);
        const QString end = QString(60, QLatin1Char('d')) + QStringLiteral("\u2069（");
        const std::initializer_list<QAbstractScrollArea*> lists{form.File1, form.File2, form.Dir1, form.Dir2};
        for (QAbstractScrollArea* list : lists) {
            // The list's own notice, not the picture notice that the viewer lays over File2.
            const ListNotice* notice = nullptr;
            for (const ListNotice* candidate : list->findChildren<ListNotice*>(Qt::FindDirectChildrenOnly)) {
                if (candidate->objectName() != QLatin1String("pictureNotice")) {
                    notice = candidate;
                }
            }
            ASSERT_NE(notice, nullptr);
            const std::string text = notice->text().toStdString();
            EXPECT_TRUE(notice->text().contains(QStringLiteral("（パスが長すぎます）"))) << text;
            EXPECT_FALSE(notice->text().contains(QStringLiteral("フォルダーが見つかりません"))) << text;
            EXPECT_TRUE(notice->text().contains(start)) << text;
            EXPECT_TRUE(notice->text().contains(end)) << text;
            EXPECT_TRUE(notice->showsWholeText()) << list->objectName().toStdString() << ": " << text;
        }
        EXPECT_EQ(form.File1->count(), 0);

        // The folder list still shows the way up: opening the temp folder, an ancestor short
        // enough to read, takes the pane there.
        int row = -1;
        for (int i = 0; i < form.Dir1->count(); ++i) {
            if (form.Dir1->entryText(i) == folder.qpath().section(QLatin1Char('/'), -1)) {
                row = i;
            }
        }
        ASSERT_GE(row, 0);
        form.Dir1->setCurrentRow(row);
        pressKey(form.Dir1, Qt::Key_Return);
        EXPECT_EQ(form.Dir1->path(), folder.qpath());
        EXPECT_EQ(form.File1->path(), folder.qpath());
        EXPECT_TRUE(form.File1->notice().isEmpty()) << form.File1->notice().toStdString();
        EXPECT_TRUE(form.Dir1->notice().isEmpty()) << form.Dir1->notice().toStdString();
    }
    ASSERT_EQ(chdir(previous), 0);
}

}  // namespace
}  // namespace velmira::test
