// Large JPEGs: a file cut short or damaged anywhere in its data must say so, and a turned one
// shows upright.

#include <gtest/gtest.h>

#include <random>

#include "base/FileNames.h"
#include "base/Messages.h"
#include "tests/widgets/viewer_window.h"

namespace velmira::test {
namespace {

// Shading and grain, so that every block has detail and the colours are subsampled as a
// camera's are.
QImage grainyPicture(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    std::mt19937 random(7);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int grain = int(random() % 64);
            line[x] = qRgb((x / 7 + grain) & 0xFF, (y / 5 + grain) & 0xFF, ((x ^ y) + grain) & 0xFF);
        }
    }
    return picture;
}

TEST(ViewerLargeJpeg, ACutOrDamagedLargePictureSaysSoWhereverItIsHit) {
    const QByteArray whole = encode(grainyPicture(2400, 1808), "jpeg");
    const QByteArray progressive = encode(grainyPicture(2400, 1808), "jpeg", true);
    // Stuffed bytes that no Huffman code reads as they stand, a little into the data of each
    // quarter of the picture.
    const auto scrambled = [&whole](double at) {
        QByteArray bytes = whole;
        const qsizetype place = qsizetype(double(whole.size()) * at);
        for (qsizetype i = place; i < place + 64; i += 2) {
            bytes[i] = char(0xFF);
            bytes[i + 1] = char(0xD3);  // restart markers where none belong
        }
        return bytes;
    };
    const struct {
        const char* name;
        QByteArray bytes;
        QString reason;
    } cases[] = {
        {"cut-first.jpg", whole.left(whole.size() / 8), messages::pictureTruncated()},
        {"cut-middle.jpg", whole.left(whole.size() / 2), messages::pictureTruncated()},
        {"cut-last.jpg", whole.left(whole.size() - whole.size() / 16), messages::pictureTruncated()},
        {"no-end.jpg", whole.left(whole.size() - 2), messages::pictureTruncated()},
        {"damaged-first.jpg", scrambled(0.1), messages::pictureDamaged()},
        {"damaged-last.jpg", scrambled(0.9), messages::pictureDamaged()},
        {"cut-progressive.jpg", progressive.left(progressive.size() * 3 / 4), messages::pictureTruncated()},
    };
    ViewerWindow window;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window.show(c.name, c.bytes);
        EXPECT_EQ(
            window.message().toStdString(),
            messages::pictureNotShown(joinPath(window.folder().qpath(), QString::fromUtf8(c.name)), c.reason)
                .toStdString());
        EXPECT_TRUE(window.form().Picture4->picture().isNull());
    }
    window.show("whole.jpg", whole);
    EXPECT_EQ(window.message().toStdString(), "");
    EXPECT_EQ(window.form().Picture4->picture().size(), QSize(2400, 1808));
}

TEST(ViewerLargeJpeg, ALargePictureTurnsByItsOrientationTag) {
    ViewerWindow window;
    const QImage picture = grainyPicture(2400, 1808);
    window.show("turned.jpg", withExifOrientation(encode(picture, "jpeg"), 8));
    ASSERT_EQ(window.message().toStdString(), "");
    EXPECT_EQ(window.form().Picture4->picture().size(), QSize(1808, 2400));
}

}  // namespace
}  // namespace velmira::test
