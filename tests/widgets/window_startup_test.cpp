#include <QApplication>
#include <QEvent>
#include <QTest>
#include <gtest/gtest.h>
#include <unistd.h>

#include "animation/Raster.h"
#include "app/Form1.h"
#include "controls/CommandButton.h"
#include "controls/DriveList.h"
#include "controls/FileList.h"
#include "controls/FilterBox.h"
#include "controls/FolderList.h"
#include "controls/Image.h"
#include "controls/Label.h"
#include "controls/PictureBox.h"
#include "controls/ScrollBar.h"
#include "controls/Timer.h"
#include "media/PlayerControl.h"
#include "resources/Artwork.h"
#include "tests/support/TestSupport.h"
#include "tools/samples/Samples.h"

namespace velmira {
namespace {

// Records, in order, every visibility switch of the watched controls, with what the player
// held at that moment.
class VisibilityLog : public QObject {
public:
    VisibilityLog(const QList<QWidget*>& controls, PlayerControl* player) : player_(player) {
        for (QWidget* control : controls) {
            control->installEventFilter(this);
        }
        player->installEventFilter(this);
    }
    QStringList entries;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent) {
            QString entry = QStringLiteral("%1 %2").arg(watched->objectName(),
                                                        event->type() == QEvent::ShowToParent ? "on" : "off");
            if (watched == player_) {
                entry += QStringLiteral(" file=%1 open=%2")
                             .arg(player_->fileName())
                             .arg(player_->engineState() != EngineState::Closed ? "true" : "false");
            }
            entries.append(entry);
        }
        return false;
    }

private:
    PlayerControl* player_;
};

QStringList names(const QList<QWidget*>& controls, const char* state) {
    QStringList result;
    for (QWidget* control : controls) {
        result.append(control->objectName() + QLatin1Char(' ') + QLatin1String(state));
    }
    return result;
}

TEST(WindowStartUp, ShowsOnlyTheButtonOnBlackWithFocus) {
    test::InTempFolder here;
    Form1 window(AudioOutput::Silent);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Velmira"));
    EXPECT_EQ(window.size(), QSize(379, 725));
    EXPECT_EQ(window.palette().color(QPalette::Window), QColor(Qt::black));
    EXPECT_EQ(window.effectNo, kIdle);
    EXPECT_EQ(window.frameNo, 0);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QStringList visible;
    for (QWidget* child : window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child->isVisible()) {
            visible.append(child->objectName());
        }
    }
    EXPECT_EQ(visible, QStringList{QStringLiteral("Command1")});
    EXPECT_EQ(QApplication::focusWidget(), window.Command1);
    EXPECT_EQ(window.Command1->text(), QStringLiteral("CLICK HERE"));
    EXPECT_EQ(window.Command1->index(), 2);
    EXPECT_EQ(window.Timer1->interval(), 1);
    EXPECT_TRUE(window.Timer1->enabled());
    EXPECT_EQ(window.MMControl1->notifyInterval(), 100);
}

TEST(WindowStartUp, ControlsStandWhereTheTableSays) {
    test::InTempFolder here;
    Form1 window(AudioOutput::Silent);
    const struct {
        QWidget* control;
        QRect pixels;
    } table[] = {
        {window.Picture1, {0, 0, 321, 265}},    {window.Picture2, {8, 40, 144, 56}},
        {window.Command1, {0, 480, 49, 49}},    {window.MMControl1, {48, 480, 274, 49}},
        {window.Drive1, {0, 264, 153, 19}},     {window.Dir1, {0, 288, 153, 149}},
        {window.File1, {152, 264, 169, 193}},   {window.Combo1, {0, 440, 153, 19}},
        {window.HScroll2, {0, 456, 321, 25}},   {window.Label4, {48, 536, 241, 9}},
        {window.Drive2, {0, 552, 153, 19}},     {window.Dir2, {0, 576, 153, 123}},
        {window.File2, {152, 552, 169, 171}},   {window.Combo2, {0, 704, 153, 19}},
        {window.Picture3, {320, 0, 685, 701}},  {window.HScroll1, {320, 704, 689, 17}},
        {window.VScroll1, {1008, 0, 17, 705}},  {window.Picture4, {2, 2, 57, 49}},
        {window.imggirl, {122, 98, 100, 50}},   {window.Label3, {42, 250, 233, 17}},
    };
    for (const auto& row : table) {
        EXPECT_EQ(row.control->geometry(), row.pixels) << row.control->objectName().toStdString();
    }
    // Inner areas inside the 2-pixel frame.
    EXPECT_EQ(window.Picture1->image()->width(), 317);
    EXPECT_EQ(window.Picture1->image()->height(), 261);
    EXPECT_EQ(window.Picture2->image()->width(), 140);
    EXPECT_EQ(window.Picture2->image()->height(), 52);
    EXPECT_EQ(window.Label3->text(), QStringLiteral("ファイル名をダブルクリックすると再生します"));
    EXPECT_EQ(window.Label4->text(), QStringLiteral("ピクチャビュワー \u3000画像は右に表示されます"));
    EXPECT_EQ(window.HScroll1->maximum(), -32767);
    EXPECT_EQ(window.VScroll1->maximum(), 32767);
    EXPECT_EQ(window.HScroll2->maximum(), 32767);
    EXPECT_EQ(window.Label3->font().families().value(0), QStringLiteral("ＭＳ ゴシック"));
    EXPECT_EQ(window.Drive2->font().families().value(0), QStringLiteral("ＦＡ ぽぽる"));
    EXPECT_DOUBLE_EQ(window.Drive2->font().pointSizeF(), 8.25);
}

TEST(PanelToggle, OpensAndClosesInTheOrdersOfBothColumns) {
    test::InTempFolder here;
    ASSERT_EQ(samples::writeChimeWav(here.folder().file("kiken.wav"), 0.3), "");
    Form1 window(AudioOutput::Silent);
    window.show();
    VisibilityLog log(window.panelOpeningOrder(), window.MMControl1);

    window.Command1->click();
    QStringList expected = names(window.panelOpeningOrder(), "on");
    expected.append(QStringLiteral("MMControl1 on file= open=false"));
    EXPECT_EQ(log.entries, expected);
    EXPECT_EQ(window.MMControl1->fileName(), QStringLiteral("kiken.wav"));
    EXPECT_NE(window.MMControl1->engineState(), EngineState::Closed);
    EXPECT_EQ(window.effectNo, 2);
    EXPECT_EQ(window.frameNo, 0);
    EXPECT_TRUE(window.Picture1->isVisible());
    EXPECT_TRUE(window.Picture4->isVisible());

    log.entries.clear();
    window.Command1->click();
    expected = names(window.panelClosingOrder(), "off");
    // The player is closed before it is hidden.
    expected.append(QStringLiteral("MMControl1 off file=kiken.wav open=false"));
    EXPECT_EQ(log.entries, expected);
    EXPECT_EQ(window.effectNo, 2);
    EXPECT_EQ(window.frameNo, 0);
    EXPECT_TRUE(window.Command1->isVisible());
    EXPECT_FALSE(window.Picture1->isVisible());
}

TEST(PanelToggle, TheRollRunsIntoTheDisplayAreaOverFiftyTicks) {
    test::InTempFolder here;
    Form1 window(AudioOutput::Silent);
    window.show();
    window.Command1->click();
    int ticks = 0;
    while (window.effectNo != kIdle && ticks < 100) {
        window.Timer1_Timer();
        ++ticks;
    }
    EXPECT_EQ(ticks, 50);
    EXPECT_EQ(window.frameNo, 50);
    const Surface& title = titleBitmap();
    const Surface& shown = *window.Picture1->image();
    for (int x = 0; x < 140; ++x) {
        for (int y = 51; y < 100; ++y) {
            ASSERT_EQ(shown.pixel(90 + x, y), title.pixel(x, y - 50));
        }
        ASSERT_EQ(shown.pixel(90 + x, 0), title.pixel(x, 1));
    }
    // Idle ticks leave the picture as it is.
    const Surface before = shown;
    window.Timer1_Timer();
    EXPECT_EQ(test::firstDifference(shown, before), "");

    // Closing runs the roll again into the hidden display area, which ends black.
    window.Command1->click();
    while (window.effectNo != kIdle) {
        window.Timer1_Timer();
    }
    Surface black(317, 261);
    EXPECT_EQ(test::firstDifference(shown, black), "");
}

TEST(PanelToggle, APressDuringTheRollRestartsIt) {
    test::InTempFolder here;
    Form1 window(AudioOutput::Silent);
    window.Command1->click();
    for (int i = 0; i < 30; ++i) {
        window.Timer1_Timer();
    }
    ASSERT_EQ(window.frameNo, 30);
    window.Command1->click();
    EXPECT_EQ(window.frameNo, 0);
    EXPECT_EQ(window.effectNo, 2);
    window.Timer1_Timer();
    EXPECT_EQ(window.frameNo, 1);
}

TEST(PanelToggle, TheTimerDrivesTheRollOnItsOwn) {
    test::InTempFolder here;
    Form1 window(AudioOutput::Silent);
    window.show();
    window.Command1->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.effectNo == kIdle; }, 20000));
    EXPECT_EQ(window.frameNo, 50);
}

}  // namespace
}  // namespace velmira
