// The keyboard in the open panel: Tab walks the controls in the window's tab order, and a
// focused scroll bar moves the picture as a click on its arrows or beside its thumb does.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "app/Form1.h"
#include "controls/CommandButton.h"
#include "controls/PictureBox.h"
#include "controls/ScrollBar.h"
#include "media/PlayerControl.h"
#include "tests/support/TestSupport.h"

namespace velmira {
namespace {

// The control that holds the focus, by its name; inside the player, its button too.
QString focusName(const Form1& window) {
    QWidget* focus = QApplication::focusWidget();
    if (!focus) {
        return QStringLiteral("(none)");
    }
    QStringList inner;
    for (QWidget* widget = focus; widget && widget != &window; widget = widget->parentWidget()) {
        if (widget->parentWidget() == &window || widget->parentWidget() == window.Picture3) {
            if (widget == window.MMControl1) {
                return widget->objectName() + QLatin1Char('/') + focus->accessibleName();
            }
            return widget->objectName();
        }
    }
    return QStringLiteral("(outside: %1)").arg(QString::fromLatin1(focus->metaObject()->className()));
}

class OpenPanel : public ::testing::Test {
protected:
    void SetUp() override {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        window.Command1->click();
        ASSERT_TRUE(window.Picture1->isVisible());
    }
    void pressTab(Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, Qt::Key_Tab, modifiers);
    }

    test::InTempFolder here;
    Form1 window{AudioOutput::Silent};
};

TEST_F(OpenPanel, TabWalksTheControlsInTheTabOrderOfTheTable) {
    // Tab order 0 Picture1, 2 Command1, 4 MMControl1 (its own buttons inside its place),
    // 5 Drive2, 6 Dir2, 7 File2, 8 Combo2, 10 Picture3, 11 HScroll1, 12 VScroll1,
    // 13 Picture4, 14 HScroll2, 15 Drive1, 16 Combo1, 17 Dir1, 18 File1; then round again.
    const QStringList expected{
        QStringLiteral("MMControl1/最初に戻る"),
        QStringLiteral("MMControl1/再生"),
        QStringLiteral("MMControl1/一時停止"),
        QStringLiteral("MMControl1/停止"),
        QStringLiteral("Drive2"),
        QStringLiteral("Dir2"),
        QStringLiteral("File2"),
        QStringLiteral("Combo2"),
        QStringLiteral("Picture3"),
        QStringLiteral("HScroll1"),
        QStringLiteral("VScroll1"),
        QStringLiteral("Picture4"),
        QStringLiteral("HScroll2"),
        QStringLiteral("Drive1"),
        QStringLiteral("Combo1"),
        QStringLiteral("Dir1"),
        QStringLiteral("File1"),
        QStringLiteral("Picture1"),
        QStringLiteral("Command1"),
        QStringLiteral("MMControl1/最初に戻る"),
    };
    window.Command1->setFocus(Qt::OtherFocusReason);
    ASSERT_EQ(focusName(window), QStringLiteral("Command1"));
    QStringList pressed;
    for (qsizetype i = 0; i < expected.size(); ++i) {
        pressTab();
        pressed.append(focusName(window));
    }
    EXPECT_EQ(pressed, expected);

    // Shift+Tab walks the same round backwards.
    QStringList backwards;
    for (qsizetype i = 0; i < expected.size(); ++i) {
        pressTab(Qt::ShiftModifier);
        backwards.append(focusName(window));
    }
    QStringList reversed(expected.rbegin() + 1, expected.rend());
    reversed.append(QStringLiteral("Command1"));
    EXPECT_EQ(backwards, reversed);
}

}  // namespace
}  // namespace velmira
