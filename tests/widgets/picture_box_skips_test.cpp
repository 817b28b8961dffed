// A refresh of a persistent image leaves out unchanged pixels: a refresh of pixels written again with what
// the screen already shows paints nothing; of a write only the rectangle around the pixels that differ
// repaints, and what was drawn while the box was hidden counts as shown once the box shows again.
#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>
#include <memory>
#include <vector>

#include "controls/PictureBox.h"
#include "tests/support/PaintLog.h"
#include "tests/support/Settle.h"

namespace velmira {
namespace {

using test::PaintLog;
using test::settleEvents;

// A box of the given inner size on a shown window, leaving out unchanged pixels, with a log
// of what it paints from then on.
class PictureBoxSkips : public ::testing::Test {
protected:
    void show(QSize inner) {
        host.resize(200, 150);
        box = new PictureBox(&host, PersistentImage::On);
        box->setGeometry(QRect(QPoint(0, 0), inner + QSize(4, 4)));
        box->setBackground(Qt::black);
        box->resizeImage();
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        settleEvents();
        log = std::make_unique<PaintLog>(box);
    }
    // What the next refresh repaints.
    QRegion paintAfterRefresh() {
        log->regions.clear();
        box->refresh();
        settleEvents();
        QRegion painted;
        for (const QRegion& region : log->regions) {
            painted += region;
        }
        return painted;
    }

    QWidget host;
    PictureBox* box = nullptr;
    std::unique_ptr<PaintLog> log;
};

TEST_F(PictureBoxSkips, ARefreshPaintsOnlyWrittenPixelsThatDifferFromTheScreen) {
    ASSERT_NO_FATAL_FAILURE(show(QSize(100, 80)));
    const Pixel red = pixelFromRgb(255, 0, 0);
    const Pixel blue = pixelFromRgb(0, 0, 255);

    box->image()->fillRect(0, 0, 100, 80, kBlack);  // the background again
    EXPECT_EQ(paintAfterRefresh(), QRegion());
    box->image()->fillRect(10, 20, 30, 5, red);
    EXPECT_EQ(paintAfterRefresh(), QRegion(12, 22, 30, 5));
    box->image()->fillRect(10, 20, 30, 5, red);
    EXPECT_EQ(paintAfterRefresh(), QRegion());
    // Of a larger write only the pixels that differ repaint: one pixel, then the rectangle
    // around a strip and a pixel apart from it.
    box->image()->fillRect(0, 0, 50, 30, kBlack);
    box->image()->fillRect(10, 20, 30, 5, red);
    box->image()->setPixel(49, 29, blue);
    EXPECT_EQ(paintAfterRefresh(), QRegion(51, 31, 1, 1));
    EXPECT_EQ(box->grab().toImage().pixelColor(51, 31), QColor(0, 0, 255));
    box->image()->fillRect(0, 0, 50, 30, kBlack);
    EXPECT_EQ(paintAfterRefresh(), QRegion(12, 22, 40, 10));
    EXPECT_EQ(box->grab().toImage().pixelColor(51, 31), QColor(0, 0, 0));

    box->hide();
    box->image()->fill(blue);
    EXPECT_EQ(paintAfterRefresh(), QRegion());
    box->show();
    settleEvents();
    EXPECT_EQ(box->grab().toImage().pixelColor(80, 60), QColor(0, 0, 255));
    box->image()->fill(blue);
    EXPECT_EQ(paintAfterRefresh(), QRegion());
    box->image()->setPixel(5, 5, red);
    EXPECT_EQ(paintAfterRefresh(), QRegion(7, 7, 1, 1));
}

// A write across the whole image repaints the rectangle from the leftmost to the rightmost
// pixel that differs, in every column: at the image's edges, and on either side of each
// group of four pixels the rows are searched in.
TEST_F(PictureBoxSkips, TheRepaintedRectangleEndsAtTheColumnsThatDiffer) {
    ASSERT_NO_FATAL_FAILURE(show(QSize(99, 80)));
    const Pixel red = pixelFromRgb(255, 0, 0);

    struct Case {
        std::vector<QPoint> pixels;  // image coordinates, drawn red on black
        QRect repainted;             // box coordinates: the image lies 2 pixels in
    };
    const Case cases[] = {
        {{{0, 7}}, {2, 9, 1, 1}},
        {{{3, 7}}, {5, 9, 1, 1}},
        {{{4, 7}}, {6, 9, 1, 1}},
        {{{5, 7}}, {7, 9, 1, 1}},
        {{{94, 7}}, {96, 9, 1, 1}},
        {{{95, 7}}, {97, 9, 1, 1}},
        {{{98, 7}}, {100, 9, 1, 1}},
        {{{0, 0}, {98, 79}}, {2, 2, 99, 80}},
        // A later row inside the columns of an earlier one, and one that widens them.
        {{{40, 10}, {60, 10}, {50, 11}}, {42, 12, 21, 2}},
        {{{40, 10}, {39, 12}, {61, 13}}, {41, 12, 23, 4}},
        // Two pixels in a row, four apart and five apart.
        {{{8, 30}, {12, 30}}, {10, 32, 5, 1}},
        {{{8, 30}, {13, 30}}, {10, 32, 6, 1}},
    };
    for (const Case& one : cases) {
        box->image()->fill(kBlack);
        paintAfterRefresh();
        for (const QPoint& at : one.pixels) {
            box->image()->setPixel(at.x(), at.y(), red);
        }
        box->image()->noteChanged(0, 0, 99, 80);
        EXPECT_EQ(paintAfterRefresh(), QRegion(one.repainted))
            << "first pixel " << one.pixels.front().x() << "," << one.pixels.front().y();
    }
}

}  // namespace
}  // namespace velmira
