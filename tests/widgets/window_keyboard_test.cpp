// The keyboard: Tab walks the controls in the window's tab order, each shows plainly that it
// has the focus, Return presses the focused button as Space does, and a focused scroll bar
// moves the picture as a click on its arrows or beside its thumb does.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <cmath>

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

// The contrast of a colour with black, by the relative luminance of sRGB.
double contrastWithBlack(const QColor& color) {
    const auto linear = [](double channel) {
        channel /= 255.0;
        return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    const double luminance =
        0.2126 * linear(color.red()) + 0.7152 * linear(color.green()) + 0.0722 * linear(color.blue());
    return (luminance + 0.05) / 0.05;
}

// What is wrong with the focus mark of the focused widget as the window shows it: along the
// middle of each side, the two outermost pixels of the part that shows are one colour that
// stands out on black (3 to 1 at least) and differs from the pixel three in, which the
// control draws itself; empty when all is right.
QString focusMarkFault(Form1& window) {
    QWidget* focus = QApplication::focusWidget();
    if (!focus) {
        return QStringLiteral("nothing has the focus");
    }
    // The part that shows, within each widget that holds it.
    QRect shown = focus->rect();
    for (const QWidget* at = focus; at != &window; at = at->parentWidget()) {
        shown = shown.translated(at->pos()) & at->parentWidget()->rect();
    }
    const QImage screen = window.grab().toImage();
    const QPoint middle = shown.center();
    struct Side {
        const char* name;
        QPoint outer, second, inside;
    };
    const Side sides[] = {
        {"top", {middle.x(), shown.top()}, {middle.x(), shown.top() + 1}, {middle.x(), shown.top() + 3}},
        {"bottom",
         {middle.x(), shown.bottom()},
         {middle.x(), shown.bottom() - 1},
         {middle.x(), shown.bottom() - 3}},
        {"left", {shown.left(), middle.y()}, {shown.left() + 1, middle.y()}, {shown.left() + 3, middle.y()}},
        {"right",
         {shown.right(), middle.y()},
         {shown.right() - 1, middle.y()},
         {shown.right() - 3, middle.y()}},
    };
    for (const Side& side : sides) {
        const QColor outer = screen.pixelColor(side.outer);
        if (screen.pixelColor(side.second) != outer || contrastWithBlack(outer) < 3.0 ||
            screen.pixelColor(side.inside) == outer) {
            return QStringLiteral("%1 side of %2: %3, %4, then %5")
                .arg(QLatin1String(side.name),
                     focus->objectName() + QLatin1Char(' ') + focus->accessibleName(), outer.name(),
                     screen.pixelColor(side.second).name(), screen.pixelColor(side.inside).name());
        }
    }
    return QString();
}

// Every control that Tab reaches shows the focus: the lists of an empty folder too (the
// test's folder holds no file), and the display area without a change to what it shows.
TEST_F(OpenPanel, EveryControlThatTakesTheFocusShowsItPlainly) {
    for (int tick = 0; tick < 50; ++tick) {
        window.Timer1_Timer();  // the whole roll, into the display area
    }
    // Enlarged, so that the viewer column shows whole.
    window.resize(1100, window.height());
    const QRect inner(2, 2, 317, 261);
    const QImage displayBefore = window.grab(inner.translated(window.Picture1->pos())).toImage();
    window.Command1->setFocus(Qt::OtherFocusReason);
    QStringList faults;
    QStringList reached;
    for (int stop = 0; stop < 19; ++stop) {
        reached.append(focusName(window));
        const QString fault = focusMarkFault(window);
        if (!fault.isEmpty()) {
            faults.append(fault);
        }
        if (QApplication::focusWidget() == window.Picture1) {
            EXPECT_EQ(window.grab(inner.translated(window.Picture1->pos())).toImage(), displayBefore)
                << "the focus should leave what the display area shows as it is";
        }
        pressTab();
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(reached.contains(QStringLiteral("File1")) && reached.contains(QStringLiteral("File2")) &&
                reached.contains(QStringLiteral("Picture1")))
        << reached.join(QLatin1Char(' ')).toStdString();
}

// Return and Enter press the focused button as Space does: "CLICK HERE" opens the panel, and
// each of the player's buttons is pressed once.
TEST(ReturnKey, PressesTheFocusedButton) {
    test::InTempFolder here;
    Form1 window(AudioOutput::Silent);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_EQ(QApplication::focusWidget(), window.Command1);
    QTest::keyClick(window.Command1, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.Picture1->isVisible(); }, 5000))
        << "Return on the focused button should open the panel";
    EXPECT_EQ(window.effectNo, 2);

    const QList<QToolButton*> buttons = window.MMControl1->findChildren<QToolButton*>();
    ASSERT_EQ(buttons.size(), 4);
    for (QToolButton* button : buttons) {
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
            button->setFocus(Qt::TabFocusReason);
            QSignalSpy pressed(button, &QToolButton::clicked);
            QTest::keyClick(button, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
            EXPECT_TRUE(QTest::qWaitFor([&] { return pressed.count() > 0; }, 5000))
                << button->accessibleName().toStdString() << " " << QTest::toString(key);
            QTest::qWait(50);
            EXPECT_EQ(pressed.count(), 1) << button->accessibleName().toStdString();
        }
    }

    // Return on the button again closes the panel.
    window.Command1->setFocus(Qt::TabFocusReason);
    QTest::keyClick(window.Command1, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.Picture1->isVisible(); }, 5000));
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
    bar.bar()->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(focusMarkFault(window), QString());
    QTest::keyClick(bar.bar(), Qt::Key_Right);
    // Its change reads the length of what the player holds: nothing, so the range shrinks
    // to 0..0 and the value comes back to 0.
    EXPECT_EQ(bar.maximum(), 0);
    EXPECT_EQ(bar.value(), 0);
}

}  // namespace
}  // namespace velmira
