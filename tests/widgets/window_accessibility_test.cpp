#include <gtest/gtest.h>

#include <QAccessible>

#include "app/Form1.h"
#include "controls/DriveList.h"
#include "controls/FileList.h"
#include "controls/FilterBox.h"
#include "controls/FolderList.h"
#include "controls/Timer.h"
#include "tests/support/TestSupport.h"

namespace velmira {
namespace {

bool hasJapanese(const QString& text) {
    for (const QChar ch : text) {
        // The ranges hold hiragana with katakana and the common kanji. 画 (U+753B) matches, while
        // Latin letters and half-width katakana (U+FF66 and up) do not.
        const char16_t unit = ch.unicode();
        if ((unit >= 0x3040 && unit <= 0x30FF) || (unit >= 0x4E00 && unit <= 0x9FFF)) {
            return true;
        }
    }
    return false;
}

// Screen readers and tests find every control by its name and read a Japanese description.
TEST(WindowAccessibility, EveryControlHasItsNameAndAJapaneseAccessibleName) {
    test::InTempFolder here;
    {
        Form1 window(AudioOutput::Silent);
        const char* names[] = {"Picture1", "imggirl",  "Label3",   "Picture2", "MMControl1",
                               "Drive1",   "Dir1",     "File1",    "Combo1",   "HScroll2",
                               "Label4",   "Drive2",   "Dir2",     "File2",    "Combo2",
                               "Picture3", "Picture4", "HScroll1", "VScroll1"};
        for (const char* name : names) {
            auto* control = window.findChild<QWidget*>(QString::fromLatin1(name));
            ASSERT_NE(control, nullptr) << name;
            EXPECT_TRUE(hasJapanese(control->accessibleName()))
                << name << ": " << control->accessibleName().toStdString();
        }
        // Command1 stays out of the list because its accessible name, CLICK HERE, would fail
        // hasJapanese.
        auto* button = window.findChild<QWidget*>(QStringLiteral("Command1"));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->accessibleName(), QStringLiteral("CLICK HERE"));
        EXPECT_NE(window.findChild<Timer*>(QStringLiteral("Timer1")), nullptr);
    }
}

// A screen reader tells the two panes apart by the names of their lists and boxes, and reads
// what each box holds as its value.
TEST(WindowAccessibility, EachPanesListsAndBoxesHaveTheirOwnNamesAndTheirEntryAsValue) {
    test::InTempFolder here;
    Form1 window(AudioOutput::Silent);
    const struct {
        QWidget* control;
        const char* name;
        QAccessible::Role role;
    } controls[] = {
        {window.Drive1, "メディアのドライブ", QAccessible::ComboBox},
        {window.Dir1, "メディアのフォルダー", QAccessible::List},
        {window.File1, "メディアのファイル", QAccessible::List},
        {window.Combo1, "メディアのフィルター", QAccessible::ComboBox},
        {window.Drive2, "画像のドライブ", QAccessible::ComboBox},
        {window.Dir2, "画像のフォルダー", QAccessible::List},
        {window.File2, "画像のファイル", QAccessible::List},
        {window.Combo2, "画像のフィルター", QAccessible::ComboBox},
    };
    for (const auto& one : controls) {
        SCOPED_TRACE(one.name);
        QAccessibleInterface* readable = QAccessible::queryAccessibleInterface(one.control);
        ASSERT_TRUE(readable);
        EXPECT_EQ(readable->text(QAccessible::Name).toStdString(), one.name);
        EXPECT_EQ(readable->role(), one.role);
    }
    // Start-up puts each pane's pattern into its filter box; both drive lists stand on the
    // drive of the program's folder, which the value names.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(window.Combo1)->text(QAccessible::Value),
              QStringLiteral("*.wav;*.avi;*.mpg;*.mov;*.asf;*.mid"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(window.Combo2)->text(QAccessible::Value),
              QStringLiteral("*.jpg;*.jpeg;*.bmp;*.gif"));
    // The entries to choose from are the box's first child, a list; a filter box's text is
    // its second, for typing.
    QAccessibleInterface* filters = QAccessible::queryAccessibleInterface(window.Combo1);
    ASSERT_EQ(filters->childCount(), 2);
    EXPECT_EQ(filters->child(0)->role(), QAccessible::List);
    EXPECT_EQ(filters->child(0)->childCount(), 2);  // the pattern and "*.*"
    EXPECT_EQ(filters->child(1)->role(), QAccessible::EditableText);
    EXPECT_EQ(filters->child(1)->text(QAccessible::Value),
              QStringLiteral("*.wav;*.avi;*.mpg;*.mov;*.asf;*.mid"));
    EXPECT_EQ(filters->indexOfChild(filters->child(1)), 1);
    for (DriveList* drives : {window.Drive1, window.Drive2}) {
        const QString value = QAccessible::queryAccessibleInterface(drives)->text(QAccessible::Value);
        EXPECT_FALSE(value.isEmpty());
        EXPECT_EQ(value, drives->currentText());
    }
}

}  // namespace
}  // namespace velmira
