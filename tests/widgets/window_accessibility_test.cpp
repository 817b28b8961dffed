/*
 * Opens the window in a temporary folder and looks up its controls by object name, checking that
 * each accessible name has at least one Japanese character and that the button keeps its Latin
 * caption.
 */
#include <gtest/gtest.h>

#include <QAccessible>

#include "app/Form1.h"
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

}  // namespace
}  // namespace velmira
