// Every write of a file list's path or pattern refills it, also when nothing has changed; the
// lists share what they read of a folder without showing anything stale.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>

#include "app/Browser.h"
#include "controls/DriveList.h"
#include "controls/FileList.h"
#include "controls/FilterBox.h"
#include "controls/FolderList.h"
#include "controls/FolderSnapshot.h"
#include "tests/support/TestSupport.h"
#include "tests/widgets/browser_fixture.h"

namespace velmira::test {
namespace {

// A folder last changed an hour ago, as one the user browses to usually is.
void settle(const std::string& folder) {
    const timespec hourAgo[2] = {{std::time(nullptr) - 3600, 0}, {std::time(nullptr) - 3600, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, folder.c_str(), hourAgo, 0), 0);
}

// The tests start with b.wav selected in a filled list. A selection lost after a write shows that
// the list was filled again, and the names or their count show that it was not merely emptied.
class FileListRefill : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"a.wav", "b.wav", "c.avi"}) {
            writeFile(folder.file(name));
        }
        // Creating the files moved the folder's times to the present, so they are set back before
        // the list first reads it.
        settle(folder.path());
        files.setPath(folder.qpath());
        files.setPattern(QStringLiteral("*.wav;*.avi"));
        // The selection comes last, since writing the path or the pattern drops it.
        files.setSelectedIndex(1);
        ASSERT_EQ(files.selectedFileName(), QStringLiteral("b.wav"));
    }
    TempFolder folder;
    FileList files{nullptr};
};

TEST_F(FileListRefill, WritingTheSamePathDropsTheSelection) {
    files.setPath(folder.qpath());
    EXPECT_EQ(files.selectedFileName(), QString());
    EXPECT_EQ(files.fileNames(), (QStringList{"a.wav", "b.wav", "c.avi"}));
}

TEST_F(FileListRefill, WritingTheSamePatternDropsTheSelection) {
    files.setPattern(QStringLiteral("*.wav;*.avi"));
    EXPECT_EQ(files.selectedFileName(), QString());
    EXPECT_EQ(files.fileNames(), (QStringList{"a.wav", "b.wav", "c.avi"}));
}

TEST_F(FileListRefill, TheFolderChangeHandlerOnAnUnchangedPaneDropsTheSelection) {
    DriveList drive(nullptr);
    FolderList folders(nullptr);
    FilterBox filter(nullptr);
    // The folder list and the filter box get the path and pattern that the file list already has,
    // so the handler has nothing new to pass on and must refill the list all the same.
    folders.setPath(folder.qpath());
    filter.setText(QStringLiteral("*.wav;*.avi"));
    Browser browser(drive, folders, filter, files);
    browser.folderChange();
    EXPECT_EQ(files.selectedFileName(), QString());
    EXPECT_EQ(files.count(), 3);
}

TEST_F(FileListRefill, AnotherListOnTheSameFolderSeesWhatWasAddedSince) {
    FileList other(nullptr);
    other.setPath(folder.qpath());
    EXPECT_EQ(other.fileNames(), (QStringList{"a.wav", "b.wav", "c.avi"}));
    writeFile(folder.file("B2.wav"));
    // This puts the modification time back to nearly what it was at the first read, perhaps to the
    // same second, so it may not give the new file away. The folder's change time still moves.
    settle(folder.path());
    other.setPath(folder.qpath());
    EXPECT_EQ(other.fileNames(), (QStringList{"a.wav", "b.wav", "B2.wav", "c.avi"}));
    files.setPath(folder.qpath());
    EXPECT_EQ(files.fileNames(), (QStringList{"a.wav", "b.wav", "B2.wav", "c.avi"}));
}

// A file system whose times are whole seconds: the folder's record reads the same second of
// change before and after a file is added in that second, and the clock stands in it too.
class WholeSeconds {
public:
    WholeSeconds(const std::string& folder, time_t second) {
        setFolderClock({[folder, second](const char* path, struct stat* info) {
                            const int result = ::stat(path, info);
                            if (result == 0 && folder == path) {
                                info->st_mtim = info->st_ctim = {second, 0};
                            }
                            return result;
                        },
                        [second] { return second; }});
    }
    ~WholeSeconds() { setFolderClock({}); }
    WholeSeconds(const WholeSeconds&) = delete;
    WholeSeconds& operator=(const WholeSeconds&) = delete;
};

TEST(FolderOnWholeSeconds, AFileAddedInTheSecondOfTheLastReadStillShows) {
    TempFolder folder;
    writeFile(folder.file("a.wav"));
    WholeSeconds coarse(folder.path(), std::time(nullptr));
    FileList files(nullptr);
    files.setPath(folder.qpath());
    ASSERT_EQ(files.fileNames(), QStringList{"a.wav"});
    FolderList folders(nullptr);
    folders.setPath(folder.qpath());

    writeFile(folder.file("b.wav"));
    makeFolder(folder.file("sub"));
    files.setPath(folder.qpath());
    EXPECT_EQ(files.fileNames(), (QStringList{"a.wav", "b.wav"}));
    FileList other(nullptr);
    other.setPath(folder.qpath());
    EXPECT_EQ(other.fileNames(), (QStringList{"a.wav", "b.wav"}));
    FolderList otherFolders(nullptr);
    otherFolders.setPath(folder.qpath());
    EXPECT_EQ(otherFolders.entryText(otherFolders.count() - 1), QStringLiteral("sub"));
}

TEST(FolderListOrder, SubfoldersSortWithoutRegardToCaseThenByExactText) {
    TempFolder folder;
    for (const char* name : {"beta", "Zeta", "\xC3\x89t\xC3\xA9", "alpha", "\xFF", "zeta",
                             "\xE6\x97\xA5\xE6\x9C\xAC", "\xC3\x89T\xC3\x89", "Alpha"}) {
        makeFolder(folder.file(name));
    }
    FolderList folders(nullptr);
    folders.setPath(folder.qpath());
    QStringList subfolders;
    // The root and each part of the path take a row above the subfolders: /tmp/x has two slashes,
    // so its subfolders start at row 3.
    const int depth = int(folder.qpath().count(QLatin1Char('/'))) + 1;
    for (int row = depth; row < folders.count(); ++row) {
        subfolders.append(folders.entryText(row));
    }
    // Names equal but for case go by code, capitals first. The lone byte FF is not valid UTF-8, so
    // it shows as U+FFFD and sorts last.
    EXPECT_EQ(subfolders,
              (QStringList{"Alpha", "alpha", "beta", "Zeta", "zeta", QString::fromUtf8("\xC3\x89T\xC3\x89"),
                           QString::fromUtf8("\xC3\x89t\xC3\xA9"),
                           QString::fromUtf8("\xE6\x97\xA5\xE6\x9C\xAC"), QString(QChar(0xFFFD))}));
}

}  // namespace
}  // namespace velmira::test
