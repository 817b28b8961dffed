// Large JPEGs of one scan are decoded in bands side by side: the picture must be the very one
// a single decoder gives, and a file cut short or damaged in any band must say so.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <random>

#include "base/FileNames.h"
#include "base/Messages.h"
#include "tests/widgets/viewer_window.h"
#include "viewer/JpegDecoder.h"
#include "viewer/PictureLoader.h"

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

JpegResult decodeFile(const std::string& path, JpegBands bands) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(descriptor, 0);
    JpegResult result = decodeJpeg(descriptor, allocationLimitBytes(), {}, bands);
    ::close(descriptor);
    return result;
}

TEST(ViewerBands, BandsGiveTheSamePixelsAsOneDecoder) {
    TempFolder folder;
    // Heights that end on a row of blocks and that do not; a width that does not either.
    for (const QSize size : {QSize(2400, 1808), QSize(2401, 1803), QSize(1500, 3001)}) {
        SCOPED_TRACE(std::to_string(size.width()) + " x " + std::to_string(size.height()));
        const std::string path = folder.file("large.jpg");
        writeFile(path, encode(grainyPicture(size.width(), size.height()), "jpeg"));
        const JpegResult one = decodeFile(path, JpegBands::One);
        const JpegResult bands = decodeFile(path, JpegBands::Automatic);
        ASSERT_EQ(one.failure, LoadFailure::None);
        ASSERT_EQ(bands.failure, LoadFailure::None);
        ASSERT_EQ(bands.picture.size(), size);
        for (int y = 0; y < size.height(); ++y) {
            ASSERT_EQ(std::memcmp(one.picture.constScanLine(y), bands.picture.constScanLine(y),
                                  std::size_t(size.width()) * 3),
                      0)
                << "row " << y;
        }
    }
}

TEST(ViewerBands, ACutOrDamagedLargePictureSaysSoWhicheverBandItHits) {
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

TEST(ViewerBands, ALargePictureTurnsByItsOrientationTag) {
    ViewerWindow window;
    const QImage picture = grainyPicture(2400, 1808);
    window.show("turned.jpg", withExifOrientation(encode(picture, "jpeg"), 8));
    ASSERT_EQ(window.message().toStdString(), "");
    EXPECT_EQ(window.form().Picture4->picture().size(), QSize(1808, 2400));
}

}  // namespace
}  // namespace velmira::test
