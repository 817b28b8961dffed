// Which files a file list shows for a pattern, in a real folder.
#include <gtest/gtest.h>

#include "tests/support/TestSupport.h"
#include "tests/widgets/browser_fixture.h"

namespace velmira::test {
namespace {

// The fixture fills the same folder anew for each case; a FileList gets its path, then the
// pattern, and its names are compared in order with the expected ones. The later tests make their
// own folders, since they need links or a file added between two reads.
struct PatternCase {
    const char* pattern;
    QStringList expected;
};

void PrintTo(const PatternCase& c, std::ostream* out) {
    *out << '"' << c.pattern << '"';
}

class FileListPatterns : public ::testing::TestWithParam<PatternCase> {
protected:
    void SetUp() override {
        // The escaped name is Été.GIF in UTF-8. The file .hidden.wav stands in no expected list,
        // although *.wav fits its name.
        for (const char* name : {"a.wav", "B.WAV", "c.avi", "d.mid", "notes.txt", "README", "x1.jpg",
                                 "x12.jpg", "trail.", "[ab].wav", "\xC3\x89t\xC3\xA9.GIF", ".hidden.wav"}) {
            writeFile(folder.file(name));
        }
        // A folder whose name fits *.wav must stay out of a list of files.
        makeFolder(folder.file("folder.wav"));
    }
    TempFolder folder;
};

TEST_P(FileListPatterns, ListsTheMatchingFilesSortedByName) {
    FileList files(nullptr);
    files.setPath(folder.qpath());
    files.setPattern(QString::fromUtf8(GetParam().pattern));
    EXPECT_EQ(files.fileNames(), GetParam().expected) << "pattern " << GetParam().pattern;
}

const QStringList kEveryFile{"[ab].wav", "a.wav",  "B.WAV",  "c.avi",   "d.mid",  "notes.txt",
                             "README",   "trail.", "x1.jpg", "x12.jpg", "Été.GIF"};

// An empty part after a semicolon adds nothing, so "*.wav;" gives the same three names as "*.WaV",
// while a wholly empty pattern gives every file. "x?.jpg" leaves out x12.jpg because ? takes
// exactly one character.
INSTANTIATE_TEST_SUITE_P(Cases, FileListPatterns,
                         ::testing::Values(PatternCase{"*.wav;*.avi;*.mpg;*.mov;*.asf;*.mid",
                                                       {"[ab].wav", "a.wav", "B.WAV", "c.avi", "d.mid"}},
                                           PatternCase{"*.WaV", {"[ab].wav", "a.wav", "B.WAV"}},
                                           PatternCase{"x?.jpg", {"x1.jpg"}},
                                           PatternCase{"x??.jpg", {"x12.jpg"}},
                                           PatternCase{"x*.jpg;*.txt", {"notes.txt", "x1.jpg", "x12.jpg"}},
                                           // Brackets are plain characters, not a set.
                                           PatternCase{"[ab].wav", {"[ab].wav"}},
                                           PatternCase{"?t?.gif", {"Été.GIF"}}, PatternCase{"*.", {"trail."}},
                                           PatternCase{"*.wav;", {"[ab].wav", "a.wav", "B.WAV"}},
                                           PatternCase{"*.xyz", {}}, PatternCase{"?", {}},
                                           PatternCase{"", kEveryFile}, PatternCase{"*", kEveryFile},
                                           // The all-files entry lists names without a dot too.
                                           PatternCase{"*.*", kEveryFile}));

TEST(FileListReading, FollowsLinksToFilesAndLeavesOutDanglingLinksAndLoops) {
    TempFolder folder;
    writeFile(folder.file("real.wav"));
    // The target is relative, so it is resolved from the folder that holds the link, not from the
    // working directory.
    ASSERT_EQ(symlink("real.wav", folder.file("linked.wav").c_str()), 0);
    ASSERT_EQ(symlink("nowhere.wav", folder.file("dangling.wav").c_str()), 0);
    ASSERT_EQ(symlink("loop.wav", folder.file("loop.wav").c_str()), 0);
    FileList files(nullptr);
    files.setPath(folder.qpath());
    EXPECT_EQ(files.fileNames(), (QStringList{"linked.wav", "real.wav"}));
    EXPECT_TRUE(files.notice().isEmpty());
}

TEST(FileListReading, SeesFilesAddedSinceTheLastReadOfTheSameFolder) {
    TempFolder folder;
    writeFile(folder.file("first.wav"));
    FileList files(nullptr);
    files.setPath(folder.qpath());
    // This write may fall within the same tick of the folder's modification time as the first, so
    // comparing that time alone could miss the new file.
    writeFile(folder.file("second.wav"));
    files.setPath(folder.qpath());
    EXPECT_EQ(files.fileNames(), (QStringList{"first.wav", "second.wav"}));
}

}  // namespace
}  // namespace velmira::test
