// The formats decoded straight into the shown pixels: plain bitmaps by the program's own rows
// reader and GIFs through giflib, each into the memory of the picture shown before when it
// has the same size.

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <QFile>

#include "tests/widgets/viewer_window.h"

namespace velmira::test {
namespace {

// Sixteen colours, one a row: row y has colour y % 16.
QRgb rowColour(int index) {
    return qRgb(index * 16, 255 - index * 16, (index * 97) % 256);
}

enum class Interlace { Off, On };

// A GIF through giflib: 16 x height, the first picture's row y of colour y % 16, with a
// transparent colour when transparent >= 0, and a first picture smaller than the screen
// when inset is set.
QByteArray rowsGif(const std::string& path, int height, Interlace interlace, int transparent = -1,
                   bool inset = false) {
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
    EXPECT_NE(gif, nullptr);
    std::vector<GifColorType> colours(16);
    for (int i = 0; i < 16; ++i) {
        colours[std::size_t(i)] = {GifByteType(qRed(rowColour(i))), GifByteType(qGreen(rowColour(i))),
                                   GifByteType(qBlue(rowColour(i)))};
    }
    ColorMapObject* map = GifMakeMapObject(16, colours.data());
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, 16, height, 8, 0, map);
    if (transparent >= 0) {
        GraphicsControlBlock control{};
        control.TransparentColor = transparent;
        GifByteType block[4];
        const size_t length = EGifGCBToExtension(&control, block);
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(length), block);
    }
    const int frameWidth = inset ? 8 : 16;
    const int frameHeight = inset ? height / 2 : height;
    EGifPutImageDesc(gif, inset ? 4 : 0, inset ? 2 : 0, frameWidth, frameHeight, interlace == Interlace::On,
                     nullptr);
    std::vector<int> order;
    if (interlace == Interlace::On) {
        for (const auto& [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}}) {
            for (int y = start; y < frameHeight; y += step) {
                order.push_back(y);
            }
        }
    } else {
        for (int y = 0; y < frameHeight; ++y) {
            order.push_back(y);
        }
    }
    std::vector<GifPixelType> line(static_cast<std::size_t>(frameWidth));
    for (const int y : order) {
        std::fill(line.begin(), line.end(), GifPixelType(y % 16));
        EGifPutLine(gif, line.data(), frameWidth);
    }
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    QByteArray bytes = readAll(path);
    EXPECT_FALSE(bytes.isEmpty()) << "giflib wrote nothing to " << path;
    return bytes;
}

TEST(ViewerRows, GifRowsLandInTheirPlaceInterlacedOrNotWithTheirTransparency) {
    ViewerWindow window;
    const std::string scratch = window.folder().file("scratch.gif");
    for (const Interlace interlace : {Interlace::Off, Interlace::On}) {
        SCOPED_TRACE(interlace == Interlace::On ? "interlaced" : "in order");
        window.show("rows.gif", rowsGif(scratch, 37, interlace));
        ASSERT_EQ(window.message().toStdString(), "");
        const QImage& shown = window.form().Picture4->picture();
        ASSERT_EQ(shown.size(), QSize(16, 37));
        for (int y = 0; y < 37; ++y) {
            ASSERT_EQ(shown.pixel(5, y), rowColour(y % 16) | 0xFF000000u) << "row " << y;
        }
    }
    window.show("clear.gif", rowsGif(scratch, 20, Interlace::Off, 3));
    const QImage& clear = window.form().Picture4->picture();
    ASSERT_EQ(clear.size(), QSize(16, 20));
    EXPECT_TRUE(clear.hasAlphaChannel());
    EXPECT_EQ(qAlpha(clear.pixel(0, 3)), 0);
    EXPECT_EQ(qAlpha(clear.pixel(0, 19)), 0);
    EXPECT_EQ(clear.pixel(0, 4), rowColour(4) | 0xFF000000u);
}

TEST(ViewerRows, AGifCutInsideItsPictureSaysItIsCutShort) {
    ViewerWindow window;
    const QByteArray whole = rowsGif(window.folder().file("scratch.gif"), 400, Interlace::Off);
    for (const qsizetype length : {whole.size() * 3 / 5, whole.size() - 2}) {
        SCOPED_TRACE(length);
        window.show("cut.gif", whole.left(length));
        EXPECT_EQ(window.message().toStdString(), "画像を表示できません: \u2068" + window.folder().path() +
                                                      "/cut.gif\u2069（ファイルが途中で切れています）");
    }
}

TEST(ViewerRows, AGifWhoseFirstPictureIsSmallerThanItsScreenShowsAtTheScreensSize) {
    ViewerWindow window;
    window.show("inset.gif", rowsGif(window.folder().file("scratch.gif"), 20, Interlace::Off, -1, true));
    ASSERT_EQ(window.message().toStdString(), "");
    const QImage& shown = window.form().Picture4->picture();
    ASSERT_EQ(shown.size(), QSize(16, 20));
    // The picture starts 4 across and 2 down: its own row 0 there, row 5 at y = 7.
    EXPECT_EQ(shown.pixel(6, 2), rowColour(0) | 0xFF000000u);
    EXPECT_EQ(shown.pixel(6, 7), rowColour(5) | 0xFF000000u);
}

TEST(ViewerRows, PlainBitmapRowsOfEveryPaddingShowTheirColours) {
    ViewerWindow window;
    // Widths 1 to 5 at 24 bits give every padding of a row, 0 to 3 bytes.
    for (const int bits : {24, 32}) {
        for (int width = 1; width <= 5; ++width) {
            for (const bool topDown : {false, true}) {
                SCOPED_TRACE(std::to_string(bits) + " bits, " + std::to_string(width) + " wide" +
                             (topDown ? ", top down" : ""));
                window.show("rows.bmp", bitmap(width, 3, bits, BmpKind::Rgb, topDown));
                ASSERT_EQ(window.message().toStdString(), "");
                const QImage& shown = window.form().Picture4->picture();
                ASSERT_EQ(shown.size(), QSize(width, 3));
                for (int x = 0; x < width; ++x) {
                    EXPECT_EQ(shown.pixel(x, 0), qRgb(255, 0, 0));
                    EXPECT_EQ(shown.pixel(x, 1), qRgb(0, 0, 255));
                    EXPECT_EQ(shown.pixel(x, 2), qRgb(0, 0, 255));
                }
            }
        }
    }
}

TEST(ViewerRows, EveryChannelOfEveryPixelOfAPlainBitmapLandsInItsPlace) {
    ViewerWindow window;
    // Widths with and without pixels left over from groups of four; each channel its own ramp.
    for (const int width : {7, 8, 61}) {
        SCOPED_TRACE(width);
        QImage picture(width, 5, QImage::Format_RGB32);
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < width; ++x) {
                picture.setPixel(x, y, qRgb((x * 4) & 0xFF, (y * 50 + x) & 0xFF, (255 - x * 3) & 0xFF));
            }
        }
        window.show("ramps.bmp", encode(picture, "bmp"));
        ASSERT_EQ(window.message().toStdString(), "");
        const QImage& shown = window.form().Picture4->picture();
        ASSERT_EQ(shown.size(), picture.size());
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < width; ++x) {
                ASSERT_EQ(shown.pixel(x, y), picture.pixel(x, y)) << x << ", " << y;
            }
        }
    }
}

// The second picture of each pair is decoded into the first one's memory; none of the first
// may show through (a bottom-up bitmap after a top-down one, an interlaced GIF after one in
// order, every row checked).
TEST(ViewerRows, APictureOfTheSameSizeAsTheLastShowsOnlyItsOwnPixels) {
    ViewerWindow window;
    const std::string scratch = window.folder().file("scratch.gif");
    const struct {
        const char* first;
        QByteArray firstBytes;
        const char* second;
        QByteArray secondBytes;
        int size;
        QRgb (*expected)(int y);
    } cases[] = {
        {"a.bmp", bitmap(64, 48, 32, BmpKind::Rgb, true), "b.bmp", bitmap(64, 48, 32), 64,
         [](int y) { return y == 0 ? qRgb(255, 0, 0) : qRgb(0, 0, 255); }},
        {"a.gif", rowsGif(scratch, 48, Interlace::Off, 5), "b.gif", rowsGif(scratch, 48, Interlace::On, 5),
         16, [](int y) { return y % 16 == 5 ? QRgb(0) : rowColour(y % 16) | 0xFF000000u; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.second);
        window.show(c.first, c.firstBytes);
        window.show(c.second, c.secondBytes);
        const QImage& shown = window.form().Picture4->picture();
        ASSERT_EQ(shown.size(), QSize(c.size, 48));
        for (int y = 0; y < 48; ++y) {
            ASSERT_EQ(shown.pixel(3, y), c.expected(y)) << "row " << y;
        }
    }
}

}  // namespace
}  // namespace velmira::test
