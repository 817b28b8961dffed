// Every kind of picture fixture cut short and bit-flipped through the picture click, and
// hand-made headers of the kinds that break decoders: masks that make a shift or a
// division fail, and sizes at the 16-bit limits and where width × height passes 2^31.

#include <gtest/gtest.h>

#include <QtEndian>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <tuple>
#include <vector>

#include "base/FileNames.h"
#include "base/Messages.h"
#include "tests/widgets/viewer_window.h"

namespace velmira::test {
namespace {

struct Fixture {
    const char* name;
    QByteArray bytes;
};

std::vector<Fixture> everyKind() {
    const QImage pattern = twoColourPicture(48, 32, Qt::red, Qt::blue);
    return {
        {"baseline.jpg", encode(pattern, "jpeg")},
        {"progressive.jpg", encode(pattern, "jpeg", true)},
        {"one.bmp", bitmap(48, 32, 1)},
        {"four.bmp", bitmap(48, 32, 4)},
        {"eight.bmp", bitmap(48, 32, 8)},
        {"sixteen.bmp", bitmap(48, 32, 16)},
        {"fields.bmp", bitmap(48, 32, 16, BmpKind::BitFields565)},
        {"twentyfour.bmp", bitmap(48, 32, 24)},
        {"thirtytwo.bmp", bitmap(48, 32, 32)},
        {"rle8.bmp", bitmap(48, 32, 8, BmpKind::Rle8)},
        {"rle4.bmp", bitmap(48, 32, 4, BmpKind::Rle4)},
        {"frames.gif", gif(24, 16, {1, 2})},
        {"pattern.png", encode(pattern, "png")},
    };
}

// After a click the viewer shows exactly one of a picture and a message naming the file.
void expectPictureOrMessage(ViewerWindow& window, const char* name) {
    const bool shown = !window.form().Picture4->picture().isNull();
    const QString message = window.message();
    EXPECT_NE(shown, !message.isEmpty()) << message.toStdString();
    if (!shown) {
        EXPECT_TRUE(message.contains(QString::fromUtf8(name))) << message.toStdString();
    }
}

constexpr int kPlaces = 64;

TEST(ViewerSweep, EveryKindCutShortAt64PlacesGivesAPictureOrAMessage) {
    ViewerWindow window;
    for (const Fixture& fixture : everyKind()) {
        const qsizetype size = fixture.bytes.size();
        for (int place = 0; place < kPlaces; ++place) {
            const qsizetype length = size * place / kPlaces;
            SCOPED_TRACE(std::string(fixture.name) + " cut at " + std::to_string(length));
            window.show(fixture.name, fixture.bytes.left(length));
            expectPictureOrMessage(window, fixture.name);
        }
    }
}

TEST(ViewerSweep, EveryKindWithBitsFlippedAt64PlacesGivesAPictureOrAMessage) {
    ViewerWindow window;
    for (const Fixture& fixture : everyKind()) {
        const qsizetype size = fixture.bytes.size();
        // One bit at each of 64 places spread over the file, and every bit of each of the
        // first 32 bytes, where most of a header's decisions are read.
        std::vector<std::pair<qsizetype, int>> flips;
        flips.reserve(kPlaces + 32);
        for (int place = 0; place < kPlaces; ++place) {
            flips.emplace_back(size * place / kPlaces, 1 << (place % 8));
        }
        for (qsizetype offset = 0; offset < 32; ++offset) {
            flips.emplace_back(offset, 0xFF);
        }
        for (const auto& [offset, mask] : flips) {
            QByteArray bytes = fixture.bytes;
            bytes[offset] = char(bytes[offset] ^ mask);
            SCOPED_TRACE(std::string(fixture.name) + " flipped " + std::to_string(mask) + " at " +
                         std::to_string(offset));
            window.show(fixture.name, bytes);
            expectPictureOrMessage(window, fixture.name);
        }
    }
}

// A 4 × 2 bitmap with bit-field masks: after a 40-byte header (compression 3, or 6 with a
// fourth mask for alpha) or inside a 108-byte one. Every pixel is 0x5555…

QByteArray fieldsBitmap(int bitsPerPixel, std::array<std::uint32_t, 4> masks, int infoSize, int count = 3) {
    const int stride = (4 * bitsPerPixel + 31) / 32 * 4;
    const QByteArray pixels(qsizetype(stride) * 2, '\x55');
    const int extra = infoSize == 40 ? 4 * count : 0;
    const int offset = 14 + infoSize + extra;
    QByteArray bytes("BM");
    putLittle(bytes, std::uint32_t(offset + pixels.size()), 4);
    putLittle(bytes, 0, 4);
    putLittle(bytes, std::uint32_t(offset), 4);
    putLittle(bytes, std::uint32_t(infoSize), 4);
    putLittle(bytes, 4, 4);
    putLittle(bytes, 2, 4);
    putLittle(bytes, 1, 2);
    putLittle(bytes, std::uint32_t(bitsPerPixel), 2);
    putLittle(bytes, infoSize == 40 && count == 4 ? 6 : 3, 4);
    putLittle(bytes, std::uint32_t(pixels.size()), 4);
    putLittle(bytes, 2835, 4);
    putLittle(bytes, 2835, 4);
    putLittle(bytes, 0, 4);
    putLittle(bytes, 0, 4);
    for (int i = 0; i < (infoSize == 40 ? count : 4); ++i) {
        putLittle(bytes, masks[std::size_t(i)], 4);
    }
    bytes.append(QByteArray(offset - bytes.size(), '\0'));  // the rest of a larger header
    return bytes + pixels;
}

TEST(ViewerDecoderFaults, BitFieldMasksThatBreakAShiftOrADivision) {
    const QString damaged = messages::pictureDamaged();
    const struct {
        const char* name;
        QByteArray bytes;
        bool shows;
    } cases[] = {
        // Masks that a decoder turns into a shift of 32 or a scale of 256 / 2^32 = 0.
        {"allbits.bmp", fieldsBitmap(32, {0xFFFFFFFF, 0, 0, 0}, 40), false},
        {"alphaall.bmp", fieldsBitmap(32, {0xFF0000, 0xFF00, 0xFF, 0xFFFFFFFF}, 108, 4), false},
        {"zerored.bmp", fieldsBitmap(16, {0, 0x3E0, 0x1F, 0}, 40), false},
        {"zeroall.bmp", fieldsBitmap(32, {0, 0, 0, 0}, 108), false},
        {"gaps.bmp", fieldsBitmap(16, {0xF00F, 0x0F0, 0x00, 0}, 40), false},
        {"outside.bmp", fieldsBitmap(16, {0x1F0000, 0x7E0, 0x1F, 0}, 40), false},
        {"overlap.bmp", fieldsBitmap(32, {0xFF0000, 0xFFFF00, 0xFF, 0}, 40), false},
        // Wide and narrow channels are sound: more than 8 bits scale down, one bit up.
        {"wide.bmp", fieldsBitmap(32, {0x3FF00000, 0xFFC00, 0x3FF, 0}, 40), true},
        {"twentybits.bmp", fieldsBitmap(32, {0xFFFFF000, 0xF00, 0xFF, 0}, 40), true},
        {"topbit.bmp", fieldsBitmap(32, {0x80000000, 0x1, 0x2, 0}, 40), true},
        {"sixteenone.bmp", fieldsBitmap(16, {0x8000, 0x7FFE, 0x1, 0}, 40), true},
        {"v4alpha.bmp", fieldsBitmap(32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, 108, 4), true},
    };
    ViewerWindow window;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window.show(c.name, c.bytes);
        if (c.shows) {
            EXPECT_EQ(window.message().toStdString(), "");
            EXPECT_EQ(window.form().Picture4->picture().size(), QSize(4, 2));
        } else {
            const QString full = joinPath(window.folder().qpath(), QString::fromUtf8(c.name));
            EXPECT_EQ(window.message().toStdString(), messages::pictureNotShown(full, damaged).toStdString());
            EXPECT_TRUE(window.form().Picture4->picture().isNull());
        }
    }
}

std::uint32_t crc32(const QByteArray& bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= std::uint8_t(byte);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

QByteArray withPngSize(QByteArray png, int width, int height) {
    // The header chunk follows the 8-byte signature: length, "IHDR", width, height, ...,
    // and its checksum over the type and the data.
    qToBigEndian(std::uint32_t(width), png.data() + 16);
    qToBigEndian(std::uint32_t(height), png.data() + 20);
    qToBigEndian(crc32(png.mid(12, 17)), png.data() + 29);
    return png;
}

QByteArray withBitmapSize(QByteArray bmp, int width, int height) {
    qToLittleEndian(std::uint32_t(width), bmp.data() + 18);
    qToLittleEndian(std::uint32_t(height), bmp.data() + 22);
    return bmp;
}

// The logical screen's size, or with frame set the first frame's.
QByteArray withGifSize(QByteArray gifBytes, int width, int height, bool frame) {
    const qsizetype at = frame ? 13 + 12 + 5 : 6;
    qToLittleEndian(std::uint16_t(width), gifBytes.data() + at);
    qToLittleEndian(std::uint16_t(height), gifBytes.data() + at + 2);
    return gifBytes;
}

TEST(ViewerDecoderFaults, SizesAtTheLimitsOfEachHeader) {
    const QImage pattern = twoColourPicture(24, 16, Qt::red, Qt::blue);
    const QByteArray jpeg = encode(pattern, "jpeg");
    const QByteArray progressive = encode(pattern, "jpeg", true);
    const QByteArray png = encode(pattern, "png");
    const QByteArray bmp = bitmap(24, 16, 24);
    const QByteArray rle = bitmap(24, 16, 8, BmpKind::Rle8);
    const QByteArray gifBytes = gif(24, 16, {1});
    ViewerWindow window;
    for (const int side : {32767, 32768, 46341, 65535}) {
        for (const auto& [width, height] : {std::pair{side, side}, std::pair{side, 1}, std::pair{1, side}}) {
            const struct {
                const char* name;
                QByteArray bytes;
                bool tooLargeFirst;  // the size is the first thing wrong with it
            } cases[] = {
                {"baseline.jpg", withJpegSize(jpeg, width, height), true},
                {"progressive.jpg", withJpegSize(progressive, width, height), true},
                {"pattern.png", withPngSize(png, width, height), true},
                {"rgb.bmp", withBitmapSize(bmp, width, height), true},
                {"topdown.bmp", withBitmapSize(bmp, width, -height), true},
                {"rle.bmp", withBitmapSize(rle, width, height), true},
                {"screen.gif", withGifSize(gifBytes, width, height, false), true},
                {"frame.gif", withGifSize(gifBytes, width, height, true), false},
            };
            for (const auto& c : cases) {
                SCOPED_TRACE(std::string(c.name) + " " + std::to_string(width) + " x " +
                             std::to_string(height));
                window.show(c.name, c.bytes);
                expectPictureOrMessage(window, c.name);
                // Square, each is past the allocation limit; the JPEG library decodes no
                // side longer than 65500 pixels at all.
                const bool jpegTooLong = QByteArray(c.name).endsWith(".jpg") && side > 65500;
                if (c.tooLargeFirst && (width == height || jpegTooLong)) {
                    const QString full = joinPath(window.folder().qpath(), QString::fromUtf8(c.name));
                    EXPECT_EQ(window.message().toStdString(),
                              messages::pictureNotShown(full, messages::pictureTooLarge(width, height))
                                  .toStdString());
                }
            }
        }
    }
}

TEST(ViewerDecoderFaults, PixelsThatRunLengthDataSkipsShowAsPaletteEntryZero) {
    // The fixture's palette is black, red, then blue to its end; its run-length rows go
    // bottom up, the first all blue. Cut after that row, or with the row starting 10
    // pixels in by a jump, the rest must be black, not fresh memory read as colours.
    const int width = 64;
    const int height = 48;
    const qsizetype pixels = 14 + 40 + 4 * 256;
    const QByteArray rle = bitmap(width, height, 8, BmpKind::Rle8);
    QByteArray ended = rle;
    ended[pixels + 3] = 1;  // the row's end of line becomes the end of the picture
    QByteArray endedFour = bitmap(width, height, 4, BmpKind::Rle4);
    endedFour[14 + 40 + 4 * 16 + 3] = 1;
    const QByteArray data = QByteArray("\0\2\12\0", 4) + char(width - 10) + char(2) + QByteArray("\0\1", 2);
    QByteArray jumped = rle.left(pixels) + data;
    qToLittleEndian(std::uint32_t(data.size()), jumped.data() + 34);  // the data's length in the header
    ViewerWindow window;
    for (const auto& [name, bytes, firstBlue] :
         {std::tuple{"ended.bmp", ended, 0}, {"jumped.bmp", jumped, 10}, {"endedfour.bmp", endedFour, 0}}) {
        SCOPED_TRACE(name);
        {
            // Memory just given back, full of a colour index other than 0, is what a new
            // picture of that size is likely to get.
            const QByteArray dirty(qsizetype(width) * height, char(0xAB));
        }
        window.show(name, bytes);
        ASSERT_EQ(window.message().toStdString(), "");
        const QImage& shown = window.form().Picture4->picture();
        ASSERT_EQ(shown.size(), QSize(width, height));
        EXPECT_EQ(shown.pixelColor(firstBlue, height - 1), QColor(Qt::blue));
        EXPECT_EQ(shown.pixelColor(width - 1, height - 1), QColor(Qt::blue));
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (y < height - 1 || x < firstBlue) {
                    ASSERT_EQ(shown.pixelColor(x, y), QColor(Qt::black)) << x << ", " << y;
                }
            }
        }
    }
}

TEST(ViewerDecoderFaults, TheWidestAndTallestBitmapHeadersAreTooLarge) {
    // Rows of 6 GB each, 2^31 - 1 of them: more bytes than 64 bits count.
    const QByteArray bmp = bitmap(24, 16, 24);
    ViewerWindow window;
    for (const auto& [width, height] :
         {std::pair{INT_MAX, INT_MAX}, std::pair{INT_MAX, -INT_MAX}, std::pair{1610612481, -1929117504}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        window.show("wide.bmp", withBitmapSize(bmp, width, height));
        const QString full = joinPath(window.folder().qpath(), QStringLiteral("wide.bmp"));
        EXPECT_EQ(window.message().toStdString(),
                  messages::pictureNotShown(full, messages::pictureTooLarge(width, std::abs(height)))
                      .toStdString());
    }
}

}  // namespace
}  // namespace velmira::test
