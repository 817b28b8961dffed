// The keyboard in the open panel: Tab walks the controls in the window's tab order, and a
// focused scroll bar moves the picture as a click on its arrows or beside its thumb does.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QTest>

#include "app/Form1.h"
#include "controls/CommandButton.h"
#include "controls/PictureBox.h"
#include "controls/ScrollBar.h"
#include "media/PlayerControl.h"
#include "tests/support/TestSupport.h"
#include "tests/widgets/viewer_window.h"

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

TEST_F(OpenPanel, AFocusedPictureBoxShowsItOnItsFrameAndKeepsItsImage) {
    for (int tick = 0; tick < 50; ++tick) {
        window.Timer1_Timer();  // the whole roll, into the display area
    }
    const Surface drawn = *window.Picture1->image();
    const QImage before = window.Picture1->grab().toImage();
    const QColor highlight = window.Picture1->palette().color(QPalette::Active, QPalette::Highlight);
    ASSERT_NE(before.pixelColor(0, 0), highlight);

    window.Command1->setFocus(Qt::OtherFocusReason);
    pressTab(Qt::ShiftModifier);  // back from the button to the display area
    ASSERT_EQ(QApplication::focusWidget(), window.Picture1);
    const QImage focused = window.Picture1->grab().toImage();
    for (const QPoint frame :
         {QPoint(0, 0), QPoint(1, 1), QPoint(320, 264), QPoint(160, 0), QPoint(0, 130)}) {
        EXPECT_EQ(focused.pixelColor(frame), highlight) << frame.x() << "," << frame.y();
    }
    const QRect inner(2, 2, 317, 261);
    EXPECT_EQ(focused.copy(inner), before.copy(inner));
    EXPECT_EQ(test::firstDifference(*window.Picture1->image(), drawn), "");

    pressTab();
    EXPECT_EQ(window.Picture1->grab().toImage(), before);
}

struct KeyStep {
    Qt::Key key;
    int value;  // the bar's value after the key, which is also the picture's left or top
};

// Presses each key on the focused bar and reads where the bar and the picture stand.
void pressOnBar(ScrollBar& bar, const char* spokenName, const std::vector<KeyStep>& steps,
                const std::function<int()>& place) {
    bar.bar()->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), bar.bar());
    // What a screen reader says for the focused bar.
    QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(QApplication::focusWidget());
    ASSERT_NE(spoken, nullptr);
    EXPECT_EQ(spoken->text(QAccessible::Name), QString::fromUtf8(spokenName));
    for (const KeyStep& step : steps) {
        QTest::keyClick(QApplication::focusWidget(), step.key);
        EXPECT_EQ(bar.value(), step.value) << QTest::toString(step.key);
        EXPECT_EQ(place(), step.value) << QTest::toString(step.key);
    }
}

TEST(ScrollBarKeys, MoveThePictureAsClicksOnTheBarsDo) {
    test::ViewerWindow viewer;
    Form1& window = viewer.form();
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.Command1->click();
    viewer.show("wide.bmp", test::bitmap(800, 600, 24));

    // The first arrow steps by 1, the bar's steps when the window opens; from then on the
    // range runs from 0 to minus the picture's width, arrows step by 100 and pages by 1000.
    pressOnBar(*window.HScroll1, "画像の横位置",
               {{Qt::Key_Right, -1},
                {Qt::Key_Right, -101},
                {Qt::Key_Right, -201},
                {Qt::Key_PageDown, -800},
                {Qt::Key_Left, -700},
                {Qt::Key_PageUp, 0},
                {Qt::Key_Left, 0},
                {Qt::Key_End, -800},
                {Qt::Key_Home, 0}},
               [&] { return viewer.imagePlace().x(); });
    EXPECT_EQ(window.HScroll1->maximum(), -800);
    EXPECT_EQ(window.HScroll1->smallChange(), 100);
    EXPECT_EQ(window.HScroll1->largeChange(), 1000);

    // The vertical bar's first step gives 1, which the new range 0..-600 brings back to 0.
    pressOnBar(*window.VScroll1, "画像の縦位置",
               {{Qt::Key_Down, 0},
                {Qt::Key_Down, -100},
                {Qt::Key_PageDown, -600},
                {Qt::Key_Up, -500},
                {Qt::Key_Home, 0},
                {Qt::Key_End, -600}},
               [&] { return viewer.imagePlace().y(); });
    EXPECT_EQ(window.VScroll1->maximum(), -600);
}

TEST(ScrollBarKeys, ThePositionBarShowsTheFocusAndRaisesItsChangeFromTheKeyboard) {
    test::InTempFolder here;
    Form1 window(AudioOutput::Silent);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.Command1->click();
    ScrollBar& bar = *window.HScroll2;
    ASSERT_EQ(bar.maximum(), 32767);
    // The bar shows that it has the focus with a frame in the highlight colour.
    const QColor highlight = bar.palette().color(QPalette::Active, QPalette::Highlight);
    const QPoint edges[] = {QPoint(0, 12), QPoint(160, 1), QPoint(320, 12), QPoint(160, 24)};
    for (const QPoint edge : edges) {
        EXPECT_NE(bar.grab().toImage().pixelColor(edge), highlight);
    }
    bar.bar()->setFocus(Qt::TabFocusReason);
    for (const QPoint edge : edges) {
        EXPECT_EQ(bar.grab().toImage().pixelColor(edge), highlight) << edge.x() << "," << edge.y();
    }
    QTest::keyClick(bar.bar(), Qt::Key_Right);
    // Its change reads the length of what the player holds: nothing, so the range shrinks
    // to 0..0 and the value comes back to 0.
    EXPECT_EQ(bar.maximum(), 0);
    EXPECT_EQ(bar.value(), 0);

    window.Command1->setFocus(Qt::TabFocusReason);
    EXPECT_NE(bar.grab().toImage().pixelColor(0, 12), highlight);
}

}  // namespace
}  // namespace velmira
