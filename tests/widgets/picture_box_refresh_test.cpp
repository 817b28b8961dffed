// A refresh of a picture box repaints what changed in its persistent image, not the whole
// box, and under a video only what the video leaves uncovered; a video frame of the same
// size repaints only the place it covers; a video covers the box's children whole, and they
// show again when it goes; a full paint still draws the sunken frame and the background
// where nothing covers it.
#include <gtest/gtest.h>

#include <QScreen>
#include <QTest>
#include <QWidget>

#include "controls/Image.h"
#include "controls/Label.h"
#include "controls/PictureBox.h"
#include "tests/support/PaintLog.h"
#include "tests/support/Settle.h"

namespace velmira {
namespace {

using test::PaintLog;

struct BoxFixture : ::testing::Test {
    QWidget host;
    PictureBox* box = nullptr;
    PaintLog* log = nullptr;

    void SetUp() override {
        host.resize(400, 300);
        box = new PictureBox(&host, PersistentImage::On);
        box->setGeometry(0, 0, 321, 265);  // inner 317 x 261, as the display area
        box->resizeImage();
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        log = new PaintLog(box);
        box->image()->takeChangedArea();
        test::settleEvents();
        log->regions.clear();
    }
    void TearDown() override { delete log; }
    QRegion nextPaint() {
        if (!QTest::qWaitFor([&] { return !log->regions.isEmpty(); }, 5000)) {
            return QRegion();
        }
        test::settleEvents();
        QRegion all;
        for (const QRegion& region : log->regions) {
            all += region;
        }
        log->regions.clear();
        return all;
    }
};

TEST_F(BoxFixture, ARefreshRepaintsOnlyTheWrittenPartOfTheImage) {
    // The stage of the display area, 280 x 150 from the inner top left.
    const Pixel blue = pixelFromRgb(0, 0, 255);
    box->image()->fillRect(0, 0, 280, 150, blue);
    box->refresh();
    EXPECT_EQ(nextPaint(), QRegion(2, 2, 280, 150));
    // One pixel, and the stage's last row: what was written is drawn again, and no more.
    box->image()->setPixel(20, 30, kBlack);
    box->refresh();
    EXPECT_EQ(nextPaint(), QRegion(22, 32, 1, 1));
    box->image()->fillRect(0, 149, 280, 1, kBlack);
    box->refresh();
    EXPECT_EQ(nextPaint(), QRegion(2, 151, 280, 1));
    EXPECT_EQ(box->grab().toImage().pixelColor(100, 151), QColor(0, 0, 0));
    log->regions.clear();  // the grab's own paint

    // Writes past the image are clipped to the inner area.
    box->image()->fillRect(300, 250, 100, 100, blue);
    box->refresh();
    EXPECT_EQ(nextPaint(), QRegion(302, 252, 17, 11));

    // Nothing written: nothing repainted.
    box->refresh();
    test::settleEvents();
    EXPECT_TRUE(log->regions.isEmpty());
}

TEST_F(BoxFixture, WhatIsDrawnWhileHiddenShowsWhenTheBoxShowsAgain) {
    box->hide();
    box->image()->fill(pixelFromRgb(0, 0, 255));
    box->refresh();
    test::settleEvents();
    EXPECT_TRUE(log->regions.isEmpty());
    box->show();
    EXPECT_EQ(nextPaint(), QRegion(box->rect()));
    EXPECT_EQ(box->grab().toImage().pixelColor(100, 100), QColor(0, 0, 255));
}

// The video is drawn by a view of its own over the box: a frame of the same size repaints
// that view alone, the box not at all.
TEST_F(BoxFixture, AVideoFrameOfTheSameSizeRepaintsOnlyItsPlace) {
    QImage frame(160, 120, QImage::Format_RGB32);
    frame.fill(QColor(0, 200, 0));
    box->showVideoFrame(frame);
    test::settleEvents();
    log->regions.clear();
    auto* view = box->findChild<QWidget*>(QStringLiteral("video"));
    ASSERT_NE(view, nullptr);
    // Scaled to fit 317 x 261 with its aspect kept: 317 x 237, centred from the top.
    EXPECT_EQ(view->geometry(), QRect(2, 14, 317, 237));
    PaintLog viewPaints(view);
    box->showVideoFrame(frame);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !viewPaints.regions.isEmpty(); }, 5000));
    test::settleEvents();
    EXPECT_EQ(viewPaints.regions.value(0), QRegion(view->rect()));
    EXPECT_TRUE(log->regions.isEmpty()) << "the box should not be drawn again for a frame";
    const QImage shown = box->grab().toImage();
    EXPECT_EQ(shown.pixelColor(160, 130), QColor(0, 200, 0));
    // Above the frame the persistent image shows (black, the background).
    EXPECT_EQ(shown.pixelColor(160, 5), QColor(0, 0, 0));
}

TEST_F(BoxFixture, UnderAVideoTheImageIsDrawnOnlyWhereTheVideoLeavesItAndAllOfItOnceTheVideoGoes) {
    QImage frame(160, 120, QImage::Format_RGB32);
    frame.fill(QColor(0, 200, 0));
    box->showVideoFrame(frame);
    test::settleEvents();
    log->regions.clear();
    // The video covers 317 x 237 from row 12 of the inner area: the rows above it still show
    // the image, what lies under the video is not drawn.
    const Pixel blue = pixelFromRgb(0, 0, 255);
    box->image()->fillRect(0, 0, 280, 150, blue);
    box->refresh();
    EXPECT_EQ(nextPaint(), QRegion(2, 2, 280, 12));
    box->image()->fillRect(100, 100, 50, 20, pixelFromRgb(255, 0, 0));
    box->refresh();
    test::settleEvents();
    EXPECT_TRUE(log->regions.isEmpty());
    EXPECT_EQ(box->grab().toImage().pixelColor(160, 130), QColor(0, 200, 0));
    log->regions.clear();  // the grab's own paint

    box->clearVideoFrame();
    EXPECT_EQ(nextPaint(), QRegion(2, 14, 317, 237));
    const QImage shown = box->grab().toImage();
    EXPECT_EQ(shown.pixelColor(50, 50), QColor(0, 0, 255));
    EXPECT_EQ(shown.pixelColor(120, 110), QColor(255, 0, 0));
}

// A video covers its part of the box whole: a label, a picture and a label without a
// background on the box are under it while it shows, and show again once it goes.
TEST_F(BoxFixture, AVideoCoversTheChildrenOfTheBoxUntilItGoes) {
    const QColor labelColor(0, 0, 250);
    auto* label = new Label(box, QStringLiteral("案内"), Qt::yellow, LabelBackground::Opaque, labelColor);
    label->setGeometry(100, 120, 120, 20);
    label->show();
    const QColor pictureColor(250, 250, 0);
    auto* image = new Image(box);
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(pictureColor);
    image->setGeometry(20, 30, 40, 30);
    image->setPicture(picture);
    image->show();
    auto* see = new Label(box, QStringLiteral("透明"), Qt::yellow, LabelBackground::Transparent);
    see->setGeometry(240, 30, 60, 20);
    see->show();
    // Children made after the first video lie under the next one as well.
    QImage frame(317, 238, QImage::Format_RGB32);
    frame.fill(QColor(0, 200, 0));
    box->showVideoFrame(frame);
    box->clearVideoFrame();
    auto* late = new Label(box, QStringLiteral("後"), Qt::yellow, LabelBackground::Opaque, labelColor);
    late->setGeometry(100, 200, 120, 20);
    late->show();
    box->showVideoFrame(frame);
    test::settleEvents();

    struct Expected {
        int x, y;
        QColor whileVideo, afterVideo;
    };
    const Expected pixels[] = {
        {160, 20, QColor(0, 200, 0), QColor(0, 0, 0)},  // the image beside the children
        {210, 131, QColor(0, 200, 0), labelColor},      // the label (beyond its text)
        {40, 45, QColor(0, 200, 0), pictureColor},      // the picture
        {295, 45, QColor(0, 200, 0), QColor(0, 0, 0)},  // through the label without a background
        {210, 211, QColor(0, 200, 0), labelColor},      // the label made after the first video
    };
    QImage screen = host.screen()->grabWindow(host.winId()).toImage();
    for (const Expected& p : pixels) {
        EXPECT_EQ(screen.pixelColor(p.x, p.y), p.whileVideo)
            << "while the video shows, pixel " << p.x << "," << p.y;
    }
    box->clearVideoFrame();
    test::settleEvents();
    screen = host.screen()->grabWindow(host.winId()).toImage();
    for (const Expected& p : pixels) {
        EXPECT_EQ(screen.pixelColor(p.x, p.y), p.afterVideo)
            << "after the video, pixel " << p.x << "," << p.y;
    }
}

TEST(PictureBoxPaint, TheSunkenFrameAndTheBackgroundAroundAPicture) {
    QWidget host;
    auto* box = new PictureBox(&host, PersistentImage::Off);
    QPalette palette = box->palette();
    const QColor light(250, 0, 0), dark(0, 250, 0), midlight(0, 0, 250), shadow(250, 250, 0);
    palette.setColor(QPalette::Light, light);
    palette.setColor(QPalette::Dark, dark);
    palette.setColor(QPalette::Midlight, midlight);
    palette.setColor(QPalette::Shadow, shadow);
    box->setPalette(palette);
    box->setGeometry(0, 0, 40, 30);
    box->setBackground(QColor(10, 20, 30));
    QImage picture(10, 5, QImage::Format_RGB32);
    picture.fill(QColor(200, 100, 50));
    box->setPicture(picture, PictureBox::AutoSize::Off);
    const QImage shown = box->grab().toImage();

    struct Expected {
        int x, y;
        QColor color;
    };
    // Outer ring dark at the top and left, light at the bottom and right (both far
    // corners light); inner ring shadow at the top and left, midlight at the bottom and right.
    const Expected pixels[] = {
        {0, 0, dark},
        {38, 0, dark},
        {39, 0, light},
        {0, 28, dark},
        {0, 29, light},
        {20, 29, light},
        {39, 15, light},
        {39, 29, light},
        {1, 1, shadow},
        {37, 1, shadow},
        {38, 1, midlight},
        {1, 27, shadow},
        {1, 28, midlight},
        {20, 28, midlight},
        {38, 15, midlight},
        {2, 2, QColor(200, 100, 50)},
        {11, 6, QColor(200, 100, 50)},  // the picture at the inner top left
        {12, 2, QColor(10, 20, 30)},
        {2, 7, QColor(10, 20, 30)},
        {37, 27, QColor(10, 20, 30)},
    };
    for (const Expected& p : pixels) {
        EXPECT_EQ(shown.pixelColor(p.x, p.y), p.color) << "pixel " << p.x << "," << p.y;
    }
}

}  // namespace
}  // namespace velmira
