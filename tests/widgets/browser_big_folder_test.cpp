/*
 * Drives one FileList over a temporary folder of empty files. Only the first filling is waited
 * for; each later setPattern must have its count ready on return, before selection and keyboard
 * are tried.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QTest>
#include <string>

#include "controls/FileList.h"
#include "tests/support/TestSupport.h"
#include "tests/widgets/browser_fixture.h"

namespace velmira {
namespace {

// A folder of 100,000 files: the list fills, every refilter gives the right count, and the
// list can still be used after.
TEST(BigFolder, HundredThousandFilesFillRefilterAndStayUsable) {
    test::TempFolder folder;
    const char* kinds[] = {".wav", ".avi", ".txt", ".jpg"};
    for (int i = 0; i < 100000; ++i) {
        const std::string name = folder.file("f" + std::to_string(i) + kinds[i % 4]);
        // Each descriptor is closed at once, since the process could not keep 100,000 open.
        const int descriptor = ::open(name.c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(descriptor, 0) << name;
        ::close(descriptor);
    }
    FileList list(nullptr);
    list.setPath(folder.qpath());
    list.setPattern(QStringLiteral("*.wav;*.avi;*.mpg;*.mov;*.asf;*.mid"));
    ASSERT_TRUE(test::waitForFolders(list));
    EXPECT_EQ(list.count(), 50000);
    // Each kind has 25,000 files. Case is ignored, so *.WAV;*.jpg gives 50,000. The ? stands for
    // exactly one character: f99990 to f99999 match, f9999 does not.
    const std::pair<const char*, int> refilters[] = {
        {"*.wav", 25000}, {"*.WAV;*.jpg", 50000}, {"f9999?.*", 10}, {"", 100000}, {"*.none", 0}};
    for (const auto& [pattern, expected] : refilters) {
        list.setPattern(QString::fromLatin1(pattern));
        EXPECT_EQ(list.count(), expected) << pattern;
    }
    list.setPattern(QStringLiteral("*.avi"));
    list.show();
    list.setSelectedIndex(list.count() - 1);
    EXPECT_TRUE(list.selectedFileName().endsWith(QStringLiteral(".avi")));
    QTest::keyClick(&list, Qt::Key_Home);
    EXPECT_EQ(list.selectedFileName(), list.fileName(0));
}

}  // namespace
}  // namespace velmira
