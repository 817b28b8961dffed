/*
 * Builds silent Form1 windows in a temp folder and checks them as constructed, after a late panel
 * build, and through presses of Command1 with the roll that follows. Expectations are exact tables
 * of geometry, text, event order and tick counts, so a change of layout or order in the window has
 * to be matched here. ToggleLog puts visibility events and player properties into one list, and
 * startedState turns a window into lines of text so that two windows can be compared. Tests that
 * count ticks call Timer1_Timer by hand without running the event loop in between, so the window's
 * own timer cannot add to the count.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QEvent>
#include <QSet>
#include <QTest>
#include <algorithm>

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
#include "tests/support/Files.h"
#include "tests/support/PaintLog.h"
#include "tests/support/TestSupport.h"
#include "tools/samples/Samples.h"

namespace velmira {
namespace {

// Every control of the window that can be shown or hidden, by its name.
const char* const kControlNames[] = {"Picture1",   "imggirl",  "Label3",   "Picture2", "Command1",
                                     "MMControl1", "Drive1",   "Dir1",     "File1",    "Combo1",
                                     "HScroll2",   "Label4",   "Drive2",   "Dir2",     "File2",
                                     "Combo2",     "Picture3", "Picture4", "HScroll1", "VScroll1"};

// Records, in order, every visibility switch of the window's controls and every property
// the player is given.
class ToggleLog : public QObject {
public:
    // The window's panel must be built already, since the controls are looked up by name. A
    // missing one fails the test through EXPECT, as ASSERT cannot be used in a constructor, and is
    // then skipped so that the others are still logged.
    explicit ToggleLog(Form1& window) {
        for (const char* name : kControlNames) {
            auto* control = window.findChild<QWidget*>(QString::fromLatin1(name));
            EXPECT_NE(control, nullptr) << name;
            if (control) {
                control->installEventFilter(this);
            }
        }
        // With the log as context object the connection ends when the log is destroyed, so the
        // lambda never writes to a dead list.
        connect(window.MMControl1, &PlayerControl::propertyWritten, this,
                [this](DispatchId id, const QVariant& value) {
                    // Ids are compared as unsigned numbers: one with the top bit set, negative as
                    // an int, is shown in hex as in 0x80010007, while a small one such as 22 stays
                    // decimal.
                    const quint32 number = quint32(id);
                    const QString shown = number >= 0x80000000u ? QStringLiteral("0x%1").arg(number, 0, 16)
                                                                : QString::number(number);
                    entries.append(QStringLiteral("MMControl1 %1 = %2").arg(shown, value.toString()));
                });
    }
    // Visibility and player entries share this list, so their order relative to each other can be
    // checked. Clear it between presses to look at one press alone.
    QStringList entries;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // These two events come with a control's own switch, even while its parent is hidden. Show
        // and Hide would also arrive when only an ancestor changes, and would add entries nobody
        // switched.
        if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent) {
            entries.append(watched->objectName() + (event->type() == QEvent::ShowToParent ? " on" : " off"));
        }
        // False passes the event on, so the control behaves as it does without the log.
        return false;
    }
};

// Spells expected entries just as ToggleLog::eventFilter writes them: "Drive1" with state "on"
// becomes "Drive1 on". The space is added here, so the state is given without one.
QStringList switched(const QStringList& names, const char* state) {
    QStringList result;
    for (const QString& name : names) {
        result.append(name + QLatin1Char(' ') + QLatin1String(state));
    }
    return result;
}

// Text drawn in yellow, smoothed into its background: red and green well above blue.
bool hasYellowInk(const QSet<QRgb>& colours) {
    for (const QRgb colour : colours) {
        // The smaller of red and green must lead blue by 128, so pure red or green fails, and
        // black and white both give 0. Yellow blended half into black, 128,128,0, gives 128 and
        // just passes.
        if (std::min(qRed(colour), qGreen(colour)) - qBlue(colour) >= 0x80) {
            return true;
        }
    }
    return false;
}

// An empty box gives an empty text. The filters themselves contain semicolons, so the comma marks
// where one entry ends.
QString entriesOf(const FilterBox& box) {
    QStringList entries;
    for (int i = 0; i < box.count(); ++i) {
        entries.append(box.itemText(i));
    }
    return entries.join(QLatin1Char(','));
}

// The colours seen in a part of a rendered widget.
QSet<QRgb> coloursIn(const QImage& image, const QRect& area) {
    QSet<QRgb> colours;
    // QRect::bottom() and right() are the last row and column inside the area, hence <= in both
    // loops. The area must lie within the image.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            // Forcing the alpha to opaque lets the set be searched with QColor::rgb(), which is
            // opaque too.
            colours.insert(image.pixel(x, y) | 0xFF000000u);
        }
    }
    return colours;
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
    // Of the controls only the button shows, with the mark of the focus over it.
    QStringList visible;
    // isVisible() also needs the window to be showing, so this runs after the exposure. The names
    // come in child order, which raising a control changes, and the comparison below depends on
    // that order.
    for (QWidget* child : window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child->isVisible()) {
            visible.append(child->objectName());
        }
    }
    EXPECT_EQ(visible, (QStringList{QStringLiteral("Command1"), QStringLiteral("focusRing")}));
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
    // geometry() is relative to the parent: Label3's row is measured inside Picture1, not the
    // window.
    const struct {
        QWidget* control;
        QRect pixels;
    } table[] = {
        {window.Picture1, {0, 0, 321, 265}},   {window.Picture2, {8, 40, 144, 56}},
        {window.Command1, {0, 480, 49, 49}},   {window.MMControl1, {48, 480, 274, 49}},
        {window.Drive1, {0, 264, 153, 19}},    {window.Dir1, {0, 288, 153, 149}},
        {window.File1, {152, 264, 169, 193}},  {window.Combo1, {0, 440, 153, 19}},
        {window.HScroll2, {0, 456, 321, 25}},  {window.Label4, {48, 536, 241, 9}},
        {window.Drive2, {0, 552, 153, 19}},    {window.Dir2, {0, 576, 153, 123}},
        {window.File2, {152, 552, 169, 171}},  {window.Combo2, {0, 704, 153, 19}},
        {window.Picture3, {320, 0, 685, 701}}, {window.HScroll1, {320, 704, 689, 17}},
        {window.VScroll1, {1008, 0, 17, 705}}, {window.Picture4, {2, 2, 57, 49}},
        {window.imggirl, {122, 98, 100, 50}},  {window.Label3, {42, 250, 233, 17}},
    };
    for (const auto& row : table) {
        EXPECT_EQ(row.control->geometry(), row.pixels) << row.control->objectName().toStdString();
    }
    // Inner areas inside the 2-pixel frame.
    EXPECT_EQ(window.Picture1->image()->width(), 317);
    // The box is 265 high, and 2 pixels of frame above and below leave 261. Picture2 goes from 144
    // x 56 to 140 x 52 the same way.
    EXPECT_EQ(window.Picture1->image()->height(), 261);
    EXPECT_EQ(window.Picture2->image()->width(), 140);
    EXPECT_EQ(window.Picture2->image()->height(), 52);
    EXPECT_EQ(window.Label3->text(), QStringLiteral("ファイル名をダブルクリックすると再生します"));
    EXPECT_EQ(window.Label4->text(), QStringLiteral("ピクチャビュワー \u3000画像は右に表示されます"));
    // A maximum below zero has to be kept as given, neither clamped to 0 nor swapped with the
    // minimum.
    EXPECT_EQ(window.HScroll1->maximum(), -32767);
    EXPECT_EQ(window.VScroll1->maximum(), 32767);
    EXPECT_EQ(window.HScroll2->maximum(), 32767);
    EXPECT_EQ(window.Label3->font().families().value(0), QStringLiteral("ＭＳ ゴシック"));
    EXPECT_EQ(window.Drive2->font().families().value(0), QStringLiteral("ＦＡ ぽぽる"));
    EXPECT_DOUBLE_EQ(window.Drive2->font().pointSizeF(), 8.25);
}

TEST(WindowStartUp, GivesThePlayerItsTwoSettingsAroundTheBrowsers) {
    test::InTempFolder here;
    // Declared before the window because the lambdas hold a reference to it and the window must go
    // first.
    QStringList log;
    // The hook runs inside the constructor, early enough to hear the first setting. Connecting
    // after the constructor would miss every entry expected below.
    Form1 window(AudioOutput::Silent, [&log](Form1& form) {
        // What each browser holds when the player is given a setting.
        const auto browsers = [&form] {
            return QStringLiteral("Combo1 %1 [%2] File1 %3; Combo2 %4 [%5] File2 %6")
                .arg(form.Combo1->text(), entriesOf(*form.Combo1), form.File1->pattern(), form.Combo2->text(),
                     entriesOf(*form.Combo2), form.File2->pattern());
        };
        // The helper is captured by copy, since the local one is gone once the hook returns and
        // the signals come later. It reads the browsers at the moment of each signal.
        QObject::connect(
            form.MMControl1, &PlayerControl::propertyWritten, &form,
            [&log, browsers](DispatchId id, const QVariant& value) {
                log.append(QStringLiteral("%1 = %2 | ").arg(int(id)).arg(value.toInt()) + browsers());
            });
        QObject::connect(form.Combo1, &FilterBox::changed, &form,
                         [&log] { log.append(QStringLiteral("Combo1")); });
        QObject::connect(form.Combo2, &FilterBox::changed, &form,
                         [&log] { log.append(QStringLiteral("Combo2")); });
    });
    // At the first write both filter boxes still hold their own names as text and list no entries.
    // Both then report a change, and by the second write each file list has the pattern of its
    // box. Swapping any of these steps in the constructor changes this log.
    const QStringList expected{
        QStringLiteral(
            "45 = 10000 | Combo1 Combo1 [] File1 ; Combo2 Combo2 [] File2 *.bmp;*.ico;*.jpg;*.gif"),
        QStringLiteral("Combo1"),
        QStringLiteral("Combo2"),
        QStringLiteral(
            "45 = 100 | Combo1 *.wav;*.avi;*.mpg;*.mov;*.asf;*.mid [*.wav;*.avi;*.mpg;*.mov;*.asf;*.mid,*.*] "
            "File1 *.wav;*.avi;*.mpg;*.mov;*.asf;*.mid; Combo2 *.jpg;*.jpeg;*.bmp;*.gif "
            "[*.jpg;*.jpeg;*.bmp;*.gif,*.*] File2 *.jpg;*.jpeg;*.bmp;*.gif"),
    };
    EXPECT_EQ(log, expected);
    EXPECT_EQ(window.effectNo, kIdle);
}

TEST(WindowStartUp, LabelsAndFontsAsTheTableGivesThem) {
    test::InTempFolder here;
    Form1 window(AudioOutput::Silent);
    const QColor yellow(255, 255, 0);
    const struct {
        Label* label;
        bool opaque;
    } labels[] = {{window.Label3, true}, {window.Label4, false}};
    for (const auto& row : labels) {
        SCOPED_TRACE(row.label->objectName().toStdString());
        EXPECT_EQ(row.label->palette().color(QPalette::WindowText), yellow);
        EXPECT_EQ(row.label->autoFillBackground(), row.opaque);
        // The background colour matters only for a label that fills itself, so it is not checked
        // for Label4.
        if (row.opaque) {
            EXPECT_EQ(row.label->palette().color(QPalette::Window), QColor(Qt::black));
        }
        EXPECT_EQ(row.label->focusPolicy(), Qt::NoFocus);
    }
    const struct {
        QWidget* control;
        const char* face;
    } fonts[] = {
        {window.Label3, "ＭＳ ゴシック"}, {window.Label4, "ＭＳ ゴシック"}, {window.Drive1, "ＭＳ ゴシック"},
        {window.Dir1, "ＭＳ ゴシック"},   {window.File1, "ＭＳ ゴシック"},  {window.Combo1, "ＭＳ ゴシック"},
        {window.Drive2, "ＦＡ ぽぽる"},   {window.Dir2, "ＭＳ ゴシック"},   {window.File2, "ＭＳ ゴシック"},
        {window.Combo2, "ＭＳ ゴシック"},
    };
    for (const auto& row : fonts) {
        SCOPED_TRACE(row.control->objectName().toStdString());
        const QFont font = row.control->font();
        EXPECT_EQ(font.families().value(0), QString::fromUtf8(row.face));
        EXPECT_DOUBLE_EQ(font.pointSizeF(), 8.25);
        EXPECT_EQ(font.weight(), QFont::Weight(400));
        EXPECT_FALSE(font.italic() || font.underline() || font.strikeOut());
    }

    // As seen: Label3 hides what lies under it, yellow on black; Label4 lets the window's
    // background show around its yellow text.
    window.show();
    // The press opens the panel, without which neither label would be in the grabbed picture.
    window.Command1->click();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The roll is stopped before the fill, because a further tick could draw over the white.
    window.effectNo = kIdle;
    // With white beneath both labels, here and in the palette below, black found under Label3 must
    // be the label's own, and white found around Label4 must have come through it.
    window.Picture1->image()->fill(0xFFFFFFFFu);
    window.Picture1->refresh();
    QPalette white = window.palette();
    white.setColor(QPalette::Window, Qt::white);
    window.setPalette(white);
    const QImage shown = window.grab().toImage();
    // Label3 covers rows 250..266 of the box, and the intersection keeps rows 2..262, so only
    // 250..262 are searched and the frame's colours cannot enter the set.
    const QSet<QRgb> underLabel3 = coloursIn(
        shown, window.Label3->geometry().translated(window.Picture1->pos()) & QRect(2, 2, 317, 261));
    EXPECT_TRUE(hasYellowInk(underLabel3));
    EXPECT_TRUE(underLabel3.contains(QColor(Qt::black).rgb()));
    EXPECT_FALSE(underLabel3.contains(QColor(Qt::white).rgb()));
    const QSet<QRgb> underLabel4 = coloursIn(shown, window.Label4->geometry());
    EXPECT_TRUE(hasYellowInk(underLabel4));
    EXPECT_TRUE(underLabel4.contains(QColor(Qt::white).rgb()));
}

TEST(WindowStartUp, Label3StaysInsideTheDisplayAreasFrame) {
    test::InTempFolder here;
    Form1 window(AudioOutput::Silent);
    window.show();
    window.Command1->click();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Label3 covers rows 250..266 of the box, whose last two rows are the bottom of the frame:
    // there the frame shows as it does beside the label.
    const QImage box = window.Picture1->grab().toImage();
    // Columns 42 and 274 are Label3's first and last (42 + 233 - 1) and 150 lies between them.
    // Column 300 is past its right edge and gives the bare frame to compare with.
    for (const int row : {263, 264}) {
        for (const int x : {42, 150, 274}) {
            EXPECT_EQ(box.pixelColor(x, row), box.pixelColor(300, row)) << x << "," << row;
        }
    }
    EXPECT_EQ(box.pixelColor(150, 262), QColor(Qt::black));  // its last row inside the frame
}

// What a window holds once started, as text: each control with its place, whether it is
// hidden, its font and what it lists, the stops Tab walks, and the timer and player settings.
QStringList startedState(Form1& window) {
    // Call this only once the panel is built. A control missing by name gets a line of its own,
    // but the boxes, file lists and timer further down are used through their pointers without a
    // check.
    QStringList state;
    for (const char* name : kControlNames) {
        const auto* control = window.findChild<QWidget*>(QString::fromLatin1(name));
        if (!control) {
            state.append(QStringLiteral("%1 missing").arg(QLatin1String(name)));
            continue;
        }
        const QRect place = control->geometry();
        // isHidden() tells the control's own switch whether or not the window is on screen.
        // isVisible() would differ between a window that was shown and one that never was.
        state.append(QStringLiteral("%1 %2,%3 %4x%5 %6 %7")
                         .arg(QLatin1String(name))
                         .arg(place.x())
                         .arg(place.y())
                         .arg(place.width())
                         .arg(place.height())
                         .arg(control->isHidden() ? QStringLiteral("hidden") : QStringLiteral("shown"),
                              control->font().families().value(0)));
    }
    for (FilterBox* box : {window.Combo1, window.Combo2}) {
        state.append(box->objectName() + QLatin1Char(' ') + box->text() + QLatin1String(" [") +
                     entriesOf(*box) + QLatin1Char(']'));
    }
    for (FileList* files : {window.File1, window.File2}) {
        state.append(files->objectName() + QLatin1Char(' ') + files->pattern() + QLatin1Char(' ') +
                     files->fileNames().join(QLatin1Char(',')));
    }
    QWidget* stop = window.Command1;
    // The focus chain is a ring, so the walk starts at Command1, looks at it first and ends on
    // coming back to it.
    do {
        // Comparing the masked bits accepts StrongFocus, which contains TabFocus, and refuses
        // ClickFocus alone.
        if ((stop->focusPolicy() & Qt::TabFocus) == Qt::TabFocus) {
            QWidget* owner = stop;
            // A control's inner widget may have no name of its own, so the stop is listed under
            // its nearest named ancestor, with the class name to tell the two apart. Without such
            // an ancestor the name is left empty.
            while (owner && owner->objectName().isEmpty()) {
                owner = owner->parentWidget();
            }
            state.append(QStringLiteral("tab %1 %2")
                             .arg(owner ? owner->objectName() : QString(),
                                  QLatin1String(stop->metaObject()->className())));
        }
        stop = stop->nextInFocusChain();
    } while (stop != window.Command1);
    state.append(QStringLiteral("timer %1 %2 notify %3 minimum %4x%5")
                     .arg(window.Timer1->interval())
                     .arg(window.Timer1->enabled())
                     .arg(window.MMControl1->notifyInterval())
                     .arg(window.minimumWidth())
                     .arg(window.minimumHeight()));
    return state;
}

TEST(WindowStartUp, AWindowThatBuildsItsPanelAfterItsFirstPaintEndsAsOneBuiltWhole) {
    test::InTempFolder here;
    // Written before either window exists, so both list the same folder. By the final patterns
    // File1 takes a.wav and b.avi, File2 takes c.jpg and d.bmp, and e.txt belongs to neither.
    for (const char* name : {"a.wav", "b.avi", "c.jpg", "d.bmp", "e.txt"}) {
        ASSERT_TRUE(test::writeFile(here.folder().file(name)));
    }
    Form1 whole(AudioOutput::Silent);
    const QStringList expected = startedState(whole);

    Form1 window(AudioOutput::Silent, Form1::PanelBuild::AfterFirstPaint);
    // Until its first paint the window holds the button alone.
    EXPECT_FALSE(window.panelBuilt());
    // findChildren searches all levels, so a count of 1 also rules out the focus mark and anything
    // nested in the button.
    EXPECT_EQ(window.findChildren<QWidget*>().size(), 1);
    EXPECT_EQ(window.findChild<QWidget*>(), window.Command1);
    EXPECT_EQ(window.Command1->text(), QStringLiteral("CLICK HERE"));
    // The pointer is null until the panel exists, which is why startedState waits for
    // panelBuilt().
    EXPECT_EQ(window.Timer1, nullptr);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The build follows the first paint from the event loop, so it is polled for up to 5 seconds,
    // not expected at once.
    ASSERT_TRUE(QTest::qWaitFor([&window] { return window.panelBuilt(); }, 5000));
    EXPECT_EQ(startedState(window), expected);
    EXPECT_EQ(QApplication::focusWidget(), window.Command1);
    EXPECT_EQ(window.effectNo, kIdle);
}

TEST(WindowStartUp, APressBeforeThePanelIsBuiltBuildsItAndOpensIt) {
    test::InTempFolder here;
    // The file must be there before the press, since opening the panel lists the folder and starts
    // the player on kiken.wav.
    ASSERT_EQ(samples::writeChimeWav(here.folder().file("kiken.wav"), 0.3), "");
    Form1 window(AudioOutput::Silent, Form1::PanelBuild::AfterFirstPaint);
    ASSERT_FALSE(window.panelBuilt());
    window.Command1->click();
    // The build must be finished when click() returns. ASSERT stops here otherwise, because the
    // lines below use controls that would not exist.
    ASSERT_TRUE(window.panelBuilt());
    EXPECT_EQ(window.effectNo, 2);
    EXPECT_EQ(window.frameNo, 0);
    for (QWidget* control : {static_cast<QWidget*>(window.imggirl), static_cast<QWidget*>(window.Picture1),
                             static_cast<QWidget*>(window.File1), static_cast<QWidget*>(window.VScroll1)}) {
        // This window is never shown, so isVisible() would be false throughout. isHidden() still
        // tells whether the press switched the control on.
        EXPECT_FALSE(control->isHidden()) << control->objectName().toStdString();
    }
    EXPECT_EQ(window.Combo1->text(), QStringLiteral("*.wav;*.avi;*.mpg;*.mov;*.asf;*.mid"));
    EXPECT_EQ(window.File1->fileNames(), QStringList{QStringLiteral("kiken.wav")});
    EXPECT_NE(window.MMControl1->engineState(), EngineState::Closed);
    EXPECT_TRUE(window.Timer1->enabled());
    // The roll the press started runs to its end.
    int ticks = 0;
    // The limit of 100 ends the loop if the roll never goes idle, and the count below then fails
    // instead of the test hanging.
    while (window.effectNo != kIdle && ticks < 100) {
        window.Timer1_Timer();
        ++ticks;
    }
    EXPECT_EQ(ticks, 50);
}

TEST(PanelToggle, OpensAndClosesInTheOrdersOfBothColumns) {
    test::InTempFolder here;
    ASSERT_EQ(samples::writeChimeWav(here.folder().file("kiken.wav"), 0.3), "");
    Form1 window(AudioOutput::Silent);
    window.show();
    ToggleLog log(window);

    window.Command1->click();
    QStringList expected =
        switched({"imggirl", "Label3", "Drive1", "Dir1", "Combo1", "File1", "HScroll2", "Drive2", "Dir2",
                  "Combo2", "File2", "Picture3", "Picture1", "Label4", "HScroll1", "VScroll1"},
                 "on");
    // The player is switched on before it gets the file name, and the name must come before open,
    // and open before play.
    expected << QStringLiteral("MMControl1 0x80010007 = true") << QStringLiteral("MMControl1 on")
             << QStringLiteral("MMControl1 22 = kiken.wav") << QStringLiteral("MMControl1 23 = open")
             << QStringLiteral("MMControl1 23 = play");
    EXPECT_EQ(log.entries, expected);
    EXPECT_NE(window.MMControl1->engineState(), EngineState::Closed);
    // Picture4 is watched as well but has no entry above: it appears together with the control
    // that holds it.
    EXPECT_TRUE(window.Picture4->isVisible());

    log.entries.clear();
    window.Command1->click();
    // Not the opening list reversed or repeated: HScroll2, switched on after File1, goes off last,
    // and Picture3 now follows Label4.
    expected = switched({"imggirl", "Label3", "Drive1", "Dir1", "Combo1", "File1", "Drive2", "Dir2", "Combo2",
                         "File2", "Picture1", "Label4", "Picture3", "HScroll1", "VScroll1", "HScroll2"},
                        "off");
    // The player closes its file before it is hidden.
    expected << QStringLiteral("MMControl1 23 = close") << QStringLiteral("MMControl1 0x80010007 = false")
             << QStringLiteral("MMControl1 off");
    EXPECT_EQ(log.entries, expected);
    EXPECT_EQ(window.MMControl1->engineState(), EngineState::Closed);
    EXPECT_TRUE(window.Command1->isVisible());
}

TEST(PanelToggle, TheClickedIndexBecomesTheEffectNumber) {
    test::InTempFolder here;
    Form1 window(AudioOutput::Silent);
    window.Command1->click();
    EXPECT_EQ(window.effectNo, 2);  // the window's one element
    // 12 and -2 lie outside the effects 0..11 and are still stored unchanged. frameNo is set to 33
    // each time so that the return to 0 shows. The handler is called directly because the button's
    // own index is always 2 here.
    for (const Integer index : {Integer(0), Integer(7), Integer(11), Integer(12), Integer(-2)}) {
        window.frameNo = 33;
        window.Command1_Click(index);
        EXPECT_EQ(window.effectNo, index);
        EXPECT_EQ(window.frameNo, 0);
    }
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
    // Column 90 + x shows title column x, and rows 51..99 show title rows 1..49, so row 75 shows
    // row 25. Row 0 shows title row 1 again. ASSERT stops at the first wrong pixel instead of
    // reporting thousands.
    for (int x = 0; x < 140; ++x) {
        for (int y = 51; y < 100; ++y) {
            ASSERT_EQ(shown.pixel(90 + x, y), title.pixel(x, y - 50));
        }
        ASSERT_EQ(shown.pixel(90 + x, 0), title.pixel(x, 1));
    }
    // Idle ticks draw nothing and refresh nothing: the screen keeps the last frame.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(20);  // the last frame reaches the screen
    test::PaintLog paints(window.Picture1);
    // A copy, because shown refers to the live image and would be compared with itself.
    const Surface before = shown;
    for (int i = 0; i < 3; ++i) {
        window.Timer1_Timer();
    }
    // A refresh may reach the screen only through the event loop, so without this wait a count of
    // 0 would prove nothing.
    QTest::qWait(20);
    EXPECT_EQ(paints.count(), 0);
    EXPECT_EQ(test::firstDifference(shown, before), "");
    // An effect number outside 0..11 clears the stage and refreshes, and frameNo stays.
    window.effectNo = 12;
    window.Timer1_Timer();
    QTest::qWait(20);
    // At least one, not exactly one: the window's own timer is running and may tick during the
    // wait too.
    EXPECT_GE(paints.count(), 1);
    EXPECT_EQ(test::firstDifference(shown, Surface(317, 261)), "");
    EXPECT_EQ(window.frameNo, 50);
    window.effectNo = kIdle;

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
    // The button starts the same effect whether the panel opens or closes, so only frameNo shows
    // the restart: the next tick gives 1, not 31.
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
    // No tick is made by hand here: the wait runs the event loop and Timer1 does the rest. The 20
    // seconds are only an upper limit, as the wait ends once the effect is idle.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.effectNo == kIdle; }, 20000));
    EXPECT_EQ(window.frameNo, 50);
}

}  // namespace
}  // namespace velmira
