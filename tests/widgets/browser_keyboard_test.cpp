/*
 * Checks that typing in the folder list moves only the highlight, and that Enter then opens the
 * highlighted folder and announces the change once.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <filesystem>

#include "controls/FolderList.h"
#include "tests/support/TestSupport.h"

namespace velmira {
namespace {

TEST(FolderListKeyboard, TypingAFoldersFirstLettersFindsItAndEnterOpensIt) {
    test::TempFolder folder;
    for (const char* name : {"alpha", "media", "music", "pictures"}) {
        std::filesystem::create_directories(folder.file(name));
    }
    FolderList list(nullptr);
    list.setPath(folder.qpath());
    list.show();
    list.setFocus();
    QSignalSpy changes(&list, &FolderList::changed);
    // Both media and music begin with m, so the second letter has to extend the search, not start
    // a new one.
    QTest::keyClicks(&list, QStringLiteral("mu"));
    ASSERT_GE(list.currentRow(), 0);
    EXPECT_EQ(list.entryText(list.currentRow()), QStringLiteral("music"));
    EXPECT_EQ(changes.count(), 0) << "typing only highlights";
    QTest::keyClick(&list, Qt::Key_Return);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(list.path(), folder.qpath() + QStringLiteral("/music"));
}

}  // namespace
}  // namespace velmira
