// The scroll bars with a range from 0 to a negative number, and the viewer's two bar changes
// moving the picture about inside its frame.

#include <gtest/gtest.h>

#include "controls/ScrollBar.h"
#include "tests/widgets/viewer_window.h"

namespace velmira::test {
namespace {

using Action = QAbstractSlider::SliderAction;

// Counts a bar's change notifications.
struct ChangeCount {
    explicit ChangeCount(ScrollBar& bar) {
        QObject::connect(&bar, &ScrollBar::changed, [this] { ++count; });
    }
    int count = 0;
};

TEST(ViewerScrollBar, FarEndMovesTowardTheMaximumWhateverItsSign) {
    for (const Integer maximum : {Integer(-800), Integer(800)}) {
        SCOPED_TRACE(maximum);
        ScrollBar bar(nullptr, Qt::Horizontal);
        bar.setMaximum(maximum);
        bar.setSmallChange(100);
        bar.setLargeChange(1000);
        ChangeCount changes(bar);
        const int sign = maximum < 0 ? -1 : 1;
        arrow(bar, Action::SliderSingleStepAdd);
        EXPECT_EQ(bar.value(), sign * 100);
        arrow(bar, Action::SliderPageStepAdd);
        EXPECT_EQ(bar.value(), maximum);  // a page of 1000 stops at the far end
        arrow(bar, Action::SliderSingleStepSub);
        EXPECT_EQ(bar.value(), sign * 700);
        arrow(bar, Action::SliderToMinimum);
        EXPECT_EQ(bar.value(), 0);
        arrow(bar, Action::SliderToMaximum);
        EXPECT_EQ(bar.value(), maximum);
        EXPECT_EQ(changes.count, 5);
    }
}

TEST(ViewerScrollBar, RaisesItsChangeOnlyWhenTheValueChanges) {
    ScrollBar bar(nullptr, Qt::Vertical);
    ChangeCount changes(bar);
    bar.setValue(0);
    bar.setMaximum(32767);
    bar.setSmallChange(100);
    arrow(bar, Action::SliderSingleStepSub);  // already at the near end
    EXPECT_EQ(changes.count, 0);
    bar.setValue(5);
    bar.setValue(5);
    EXPECT_EQ(changes.count, 1);
}

TEST(ViewerScrollBar, NewRangeBringsTheValueWithinIt) {
    ScrollBar bar(nullptr, Qt::Vertical);
    bar.setValue(3000);
    ChangeCount changes(bar);
    bar.setMaximum(-600);  // 3000 lies outside 0..-600
    EXPECT_EQ(bar.value(), 0);
    EXPECT_EQ(changes.count, 1);
    bar.setValue(-500);
    bar.setMaximum(-300);
    EXPECT_EQ(bar.value(), -300);
    EXPECT_EQ(bar.bar()->value(), 300);  // the thumb stands at the far end
    bar.setMaximum(-32768);
    EXPECT_EQ(bar.value(), -300);
    EXPECT_EQ(bar.bar()->maximum(), 32768);
}

TEST(ViewerScroll, WalkThroughAnEightHundredBySixHundredPicture) {
    ViewerWindow window;
    Form1& form = window.form();
    ScrollBar& bar = *form.HScroll1;
    window.show("wide.bmp", bitmap(800, 600, 24));
    ASSERT_EQ(form.Picture4->innerSize(), QSize(800, 600));
    EXPECT_EQ(bar.maximum(), -32767);  // untouched so far

    arrow(bar, Action::SliderSingleStepAdd);
    EXPECT_EQ(bar.value(), -1);
    EXPECT_EQ(window.imagePlace(), QPoint(-1, 0));
    EXPECT_EQ(bar.minimum(), 0);
    EXPECT_EQ(bar.maximum(), -800);
    EXPECT_EQ(bar.smallChange(), 100);
    EXPECT_EQ(bar.largeChange(), 1000);

    const struct {
        Action action;
        int left;
    } steps[] = {
        {Action::SliderSingleStepAdd, -101}, {Action::SliderSingleStepAdd, -201},
        {Action::SliderPageStepAdd, -800},   {Action::SliderSingleStepSub, -700},
        {Action::SliderPageStepSub, 0},      {Action::SliderSingleStepSub, 0},
        {Action::SliderPageStepAdd, -800},
    };
    for (const auto& step : steps) {
        arrow(bar, step.action);
        EXPECT_EQ(bar.value(), step.left);
        EXPECT_EQ(window.imagePlace().x(), step.left);
    }

    // The thumb at the right end: the picture's left is minus its width. What still lies in
    // the frame is the box's last two picture columns and its right border.
    arrow(bar, Action::SliderToMinimum);
    arrow(bar, Action::SliderToMaximum);
    EXPECT_EQ(window.imagePlace().x(), -800);
    EXPECT_EQ(form.Picture4->geometry().right() - PictureBox::kBorder, 3);
    EXPECT_EQ(bar.maximum(), -800);  // a second run of the change altered nothing
}

TEST(ViewerScroll, ANarrowerPictureKeepsTheOldLeftAndTheBarItsOldRange) {
    ViewerWindow window;
    Form1& form = window.form();
    ScrollBar& bar = *form.HScroll1;
    window.show("wide.bmp", bitmap(800, 600, 24));
    arrow(bar, Action::SliderSingleStepAdd);
    arrow(bar, Action::SliderToMaximum);
    ASSERT_EQ(window.imagePlace().x(), -800);

    window.show("narrow.bmp", bitmap(300, 200, 24));
    EXPECT_EQ(form.Picture4->innerSize(), QSize(300, 200));
    EXPECT_EQ(window.imagePlace().x(), -800);
    EXPECT_LT(form.Picture4->geometry().right(), 0);  // none of it in the frame
    EXPECT_EQ(bar.maximum(), -800);
    EXPECT_EQ(bar.value(), -800);

    // Its next change takes the new width: -700 lies beyond -300 and is brought within.
    arrow(bar, Action::SliderSingleStepSub);
    EXPECT_EQ(bar.maximum(), -300);
    EXPECT_EQ(bar.value(), -300);
    EXPECT_EQ(window.imagePlace().x(), -300);
}

TEST(ViewerScroll, ANewPictureShowsWhereTheLastOneStoodOnBothAxes) {
    ViewerWindow window;
    Form1& form = window.form();
    window.show("first.bmp", bitmap(800, 600, 24));
    arrow(*form.HScroll1, Action::SliderSingleStepAdd);  // -1: the bar's first step is 1
    arrow(*form.HScroll1, Action::SliderSingleStepAdd);  // -101
    arrow(*form.VScroll1, Action::SliderSingleStepAdd);  // the first change sets 0 to -600
    arrow(*form.VScroll1, Action::SliderPageStepAdd);    // a step of 1000, held at -600
    ASSERT_EQ(window.imagePlace(), QPoint(-101, -600));

    window.show("second.gif", gif(120, 90, {1}));
    EXPECT_EQ(form.Picture4->innerSize(), QSize(120, 90));
    EXPECT_EQ(window.imagePlace(), QPoint(-101, -600));
    EXPECT_EQ(form.HScroll1->value(), -101);
    EXPECT_EQ(form.VScroll1->value(), -600);
}

TEST(ViewerScroll, APictureSmallerThanTheFrameMovesByItsWholeSize) {
    ViewerWindow window;
    Form1& form = window.form();
    window.show("small.gif", gif(120, 90, {1}));
    ASSERT_EQ(form.Picture4->innerSize(), QSize(120, 90));
    arrow(*form.HScroll1, Action::SliderSingleStepAdd);
    arrow(*form.HScroll1, Action::SliderToMaximum);
    arrow(*form.VScroll1, Action::SliderSingleStepAdd);
    arrow(*form.VScroll1, Action::SliderToMaximum);
    EXPECT_EQ(window.imagePlace(), QPoint(-120, -90));
}

TEST(ViewerScroll, FirstChangeOfTheVerticalBarLeavesItsDefaultRange) {
    ViewerWindow window;
    Form1& form = window.form();
    ScrollBar& bar = *form.VScroll1;
    window.show("wide.bmp", bitmap(800, 600, 24));
    ASSERT_EQ(bar.maximum(), 32767);

    // Down by one toward 32767; the change then sets 0..-600, which brings 1 back to 0.
    arrow(bar, Action::SliderSingleStepAdd);
    EXPECT_EQ(bar.maximum(), -600);
    EXPECT_EQ(bar.value(), 0);
    EXPECT_EQ(window.imagePlace(), QPoint(0, 0));

    arrow(bar, Action::SliderSingleStepAdd);
    EXPECT_EQ(bar.value(), -100);
    EXPECT_EQ(window.imagePlace(), QPoint(0, -100));
    arrow(bar, Action::SliderPageStepAdd);
    EXPECT_EQ(window.imagePlace(), QPoint(0, -600));
}

TEST(ViewerScroll, APictureWiderThanTheBarCanHoldClampsItsRange) {
    ViewerWindow window;
    Form1& form = window.form();
    QImage picture(40000, 2, QImage::Format_RGB32);
    picture.fill(Qt::green);
    window.show("long.png", encode(picture, "png"));
    ASSERT_EQ(form.Picture4->innerSize(), QSize(40000, 2));
    arrow(*form.HScroll1, Action::SliderSingleStepAdd);
    EXPECT_EQ(form.HScroll1->maximum(), -32768);
    arrow(*form.HScroll1, Action::SliderToMaximum);
    EXPECT_EQ(window.imagePlace().x(), -32768);
}

TEST(ViewerScroll, TheFrameClipsThePictureToItsInside) {
    ViewerWindow window;
    Form1& form = window.form();
    QImage red(400, 300, QImage::Format_RGB32);
    red.fill(Qt::red);
    window.show("red.png", encode(red, "png"));
    form.resize(1400, 900);
    form.Picture3->show();
    arrow(*form.HScroll1, Action::SliderSingleStepAdd);
    arrow(*form.HScroll1, Action::SliderSingleStepAdd);  // left -101: the picture reaches under the frame
    ASSERT_EQ(window.imagePlace().x(), -101);

    const QImage shown = form.Picture3->grab().toImage();
    const int y = 100;
    EXPECT_NE(shown.pixelColor(0, y), QColor(Qt::red));
    EXPECT_NE(shown.pixelColor(1, y), QColor(Qt::red));
    EXPECT_EQ(shown.pixelColor(2, y), QColor(Qt::red));
    // Nor does it spill over the frame's bottom or right edges.
    const QSize size = form.Picture3->size();
    EXPECT_EQ(shown.pixelColor(3, size.height() - 1), form.Picture3->palette().color(QPalette::Light));
    EXPECT_EQ(shown.pixelColor(size.width() - 1, 3), form.Picture3->palette().color(QPalette::Light));
}

}  // namespace
}  // namespace velmira::test
