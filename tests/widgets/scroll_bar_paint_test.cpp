// A scroll bar covers all of its place: when its thumb moves, what lies under it is not
// drawn again. The position bar overlaps the button below it by a row, and moves ten times
// a second while media plays.
#include <gtest/gtest.h>

#include <QEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QWidget>

#include "controls/ScrollBar.h"

namespace velmira {
namespace {

class PaintCount : public QObject {
public:
    explicit PaintCount(QWidget* watched) { watched->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
        }
        return false;
    }
};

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
    PaintCount underneath(below);
    PaintCount barPaints(bar->findChild<QScrollBar*>());
    for (Integer value = 100; value <= 500; value = Integer(value + 100)) {
        bar->setValue(value);
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return barPaints.paints > 0; }, 2000));
    QCoreApplication::processEvents();
    EXPECT_EQ(underneath.paints, 0);
}

}  // namespace
}  // namespace velmira
