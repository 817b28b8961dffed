// A scroll bar covers all of its place: when its thumb moves, what lies under it is not
// drawn again, and of the bar itself only the thumb's old and new places are. The position
// bar overlaps the button below it by a row, and moves ten times a second while media plays.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QWidget>

#include "controls/ScrollBar.h"
#include "tests/support/PaintLog.h"

namespace velmira {
namespace {

TEST(ScrollBarPaint, AMovingThumbLeavesWhatLiesUnderTheBarAlone) {
    QWidget host;
    host.resize(330, 60);
    auto* below = new QPushButton(QStringLiteral("CLICK HERE"), &host);
    below->setGeometry(0, 24, 49, 30);
    auto* bar = new ScrollBar(&host, Qt::Horizontal);
    bar->setGeometry(0, 0, 321, 25);  // its last row lies over the button's first
    bar->setMaximum(1000);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    QCoreApplication::processEvents();
    test::PaintLog underneath(below);
    test::PaintLog barPaints(bar->findChild<QScrollBar*>());
    for (Integer value = 100; value <= 500; value = Integer(value + 100)) {
        bar->setValue(value);
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return barPaints.count() > 0; }, 2000));
    QCoreApplication::processEvents();
    EXPECT_EQ(underneath.count(), 0);
}

TEST(ScrollBarPaint, AMovingThumbRedrawsOnlyItsOldAndNewPlaces) {
    QWidget host;
    host.resize(330, 30);
    auto* bar = new ScrollBar(&host, Qt::Horizontal);
    bar->setGeometry(0, 0, 321, 17);
    bar->setMaximum(25000);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    QCoreApplication::processEvents();
    QScrollBar* inner = bar->findChild<QScrollBar*>();
    ASSERT_NE(inner, nullptr);
    test::PaintLog paints(inner);
    // Steps of a tenth of a second in a 25 s film, then a jump across the bar.
    for (const Integer value : {Integer(100), Integer(200), Integer(300), Integer(400), Integer(20000)}) {
        bar->setValue(value);
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return paints.count() >= 5; }, 2000));
    QCoreApplication::processEvents();
    for (const QRegion& region : paints.regions) {
        // The arrows at both ends (13 pixels wide at least) are not drawn again, beyond the
        // edge the thumb's shading reaches.
        EXPECT_FALSE(region.intersects(QRect(0, 0, 8, 17))) << "left arrow drawn again";
        EXPECT_FALSE(region.intersects(QRect(321 - 8, 0, 8, 17))) << "right arrow drawn again";
    }
    // Small steps draw a thumb's width, not the bar.
    for (int i = 0; i < 4; ++i) {
        EXPECT_LT(paints.regions[i].boundingRect().width(), 100) << "step " << i;
    }
    // A value that leaves the thumb on the same pixel draws nothing: a step of 1 in 25000
    // moves it by a hundredth of a pixel.
    const int before = paints.count();
    bar->setValue(20001);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(paints.count(), before) << "a thumb that did not move should not be drawn again";
    // What shows is what a whole paint of the bar at its last value draws (inside the
    // focus frame that lies over the bar's edge).
    const QRect inside = inner->rect().adjusted(2, 2, -2, -2);
    const QImage shown = host.screen()
                             ->grabWindow(host.winId())
                             .toImage()
                             .copy(inside.translated(inner->mapTo(&host, QPoint())));
    const QImage whole = inner->grab().toImage().copy(inside);
    ASSERT_EQ(shown.size(), whole.size());
    EXPECT_EQ(shown.convertToFormat(QImage::Format_RGB32), whole.convertToFormat(QImage::Format_RGB32))
        << "the screen should show the bar as a whole paint draws it";
}

}  // namespace
}  // namespace velmira
