// A scroll bar covers all of its place: when its thumb moves, what lies under it is not
// drawn again. The position bar overlaps the button below it by a row, and moves ten times
// a second while media plays.
#include <gtest/gtest.h>

#include <QPushButton>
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

}  // namespace
}  // namespace velmira
