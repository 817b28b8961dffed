// On an X display the box shows its image in a native window of its own, put there through
// memory shared with the server, and each refresh compares the image with that window's
// copy in the shared memory and writes the rows that differ straight into it. The screen
// must show the image after every refresh, also once the window's copy has been replaced
// while the box still holds the old one.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <memory>
#include <vector>

#include "controls/ImagePut.h"
#include "controls/PictureBox.h"
#include "tests/support/Settle.h"

namespace velmira {
namespace {

constexpr int kBorder = 2;  // the image lies this far inside the box

// Pixels of the image that the screen does not show at their place in the box.
int mismatches(QWidget& host, const PictureBox& box, const Surface& image) {
    const QImage screen = QGuiApplication::primaryScreen()
                              ->grabWindow(host.winId())
                              .toImage()
                              .convertToFormat(QImage::Format_RGB32);
    int wrong = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QPoint at = box.pos() + QPoint(x + kBorder, y + kBorder);
            wrong += (screen.pixel(at) & 0xFFFFFFu) != (image.pixel(x, y) & 0xFFFFFFu);
        }
    }
    return wrong;
}

TEST(PictureBoxOnX, TheScreenShowsEachRefreshAlsoAfterTheWindowsCopyWasReplaced) {
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !ImagePut::available()) {
        GTEST_SKIP() << "needs an X display of 24-bit true colour";
    }
    QWidget host;
    host.resize(200, 150);
    auto* box = new PictureBox(&host, PersistentImage::On);
    box->setGeometry(10, 10, 104, 84);  // image 100 x 80
    box->setBackground(Qt::black);
    box->setRefreshSkips(PictureBox::RefreshSkips::UnchangedPixels);
    box->resizeImage();
    box->setImageWindow(PictureBox::ImageWindow::On);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    Surface& image = *box->image();
    const Pixel red = pixelFromRgb(255, 0, 0);
    const Pixel blue = pixelFromRgb(0, 0, 255);
    const auto refreshed = [&] {
        box->refresh();
        test::settleEvents();
        return mismatches(host, *box, image);
    };

    image.fill(blue);
    ASSERT_TRUE(QTest::qWaitFor([&] { return refreshed() == 0; }, 5000)) << "the image window never showed";
    image.fillRect(10, 20, 30, 5, red);
    EXPECT_EQ(refreshed(), 0) << "a written strip";
    image.fillRect(0, 0, 100, 80, blue);
    image.setPixel(99, 79, red);
    EXPECT_EQ(refreshed(), 0) << "the strip written over, and the last pixel";

    // Puts into four other windows replace the box's copy, the oldest.
    std::vector<std::unique_ptr<QWindow>> others;
    QImage small(8, 8, QImage::Format_RGB32);
    small.fill(Qt::green);
    for (int i = 0; i < 4; ++i) {
        others.push_back(std::make_unique<QWindow>());
        others.back()->resize(8, 8);
        others.back()->show();
        ASSERT_TRUE(ImagePut::put(others.back()->winId(), small, small.rect(), QPoint(0, 0)));
    }
    // The box keeps its old copy: the widget draws the image while the window is off, and
    // takes what it drew into that copy.
    box->setImageWindow(PictureBox::ImageWindow::Off);
    test::settleEvents();
    image.fillRect(40, 40, 20, 20, red);
    EXPECT_EQ(refreshed(), 0) << "drawn by the widget";
    box->setImageWindow(PictureBox::ImageWindow::On);
    test::settleEvents();
    image.fillRect(40, 40, 20, 20, blue);
    image.setPixel(0, 0, red);
    EXPECT_TRUE(QTest::qWaitFor([&] { return refreshed() == 0; }, 5000)) << "the image window again";
    image.setPixel(0, 0, blue);
    EXPECT_EQ(refreshed(), 0) << "one pixel written back";
}

}  // namespace
}  // namespace velmira
