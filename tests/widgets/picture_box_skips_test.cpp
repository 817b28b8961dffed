// A box that leaves out unchanged pixels: a refresh of pixels written again with what the
// screen already shows paints nothing; of a write only the rectangle around the pixels that
// differ repaints, and what was drawn while the box was hidden counts as shown once the box
// shows again.
#include <gtest/gtest.h>

#include <QPaintEvent>
#include <QTest>
#include <QWidget>

#include "controls/PictureBox.h"

namespace velmira {
namespace {

class PaintRecorder : public QObject {
public:
    explicit PaintRecorder(QWidget* watched) { watched->installEventFilter(this); }
    QRegion painted;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            painted += static_cast<QPaintEvent*>(event)->region();
        }
        return false;
    }
};

void settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

TEST(PictureBoxSkips, ARefreshPaintsOnlyWrittenPixelsThatDifferFromTheScreen) {
    QWidget host;
    host.resize(200, 150);
    auto* box = new PictureBox(&host, PersistentImage::On);
    box->setGeometry(0, 0, 104, 84);  // inner 100 x 80
    box->setBackground(Qt::black);
    box->setRefreshSkips(PictureBox::RefreshSkips::UnchangedPixels);
    box->resizeImage();
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    settle();
    PaintRecorder recorder(box);
    const Pixel red = pixelFromRgb(255, 0, 0);
    const Pixel blue = pixelFromRgb(0, 0, 255);

    const auto paintAfterRefresh = [&] {
        recorder.painted = QRegion();
        box->refresh();
        settle();
        return recorder.painted;
    };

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
    settle();
    EXPECT_EQ(box->grab().toImage().pixelColor(80, 60), QColor(0, 0, 255));
    box->image()->fill(blue);
    EXPECT_EQ(paintAfterRefresh(), QRegion());
    box->image()->setPixel(5, 5, red);
    EXPECT_EQ(paintAfterRefresh(), QRegion(7, 7, 1, 1));
}

}  // namespace
}  // namespace velmira
