// Loading pictures into the viewer: the formats it shows, the full name it builds, and what
// it tells the user about files it cannot show.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <filesystem>

#include "base/FileNames.h"
#include "base/Messages.h"
#include "tests/widgets/viewer_window.h"
#include "viewer/PictureLoader.h"

namespace velmira::test {
namespace {

const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);

// Rows cover the root folder and a trailing slash, where plain joining would give "//a.jpg" and
// "/photos//b.gif". The last row shows that names beyond ASCII pass through unchanged.
TEST(ViewerPaths, FullNameJoinsFolderAndFileWithOneSlash) {
    const struct {
        const char* folder;
        const char* file;
        const char* full;
    } cases[] = {
        {"/", "a.jpg", "/a.jpg"},
        {"/photos", "b.gif", "/photos/b.gif"},
        {"/photos/", "b.gif", "/photos/b.gif"},
        {"/home/ユーザー/写真", "夏.jpg", "/home/ユーザー/写真/夏.jpg"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(joinPath(QString::fromUtf8(c.folder), QString::fromUtf8(c.file)),
                  QString::fromUtf8(c.full));
    }
}

TEST(ViewerLoading, ShowsEveryUsualKindAtItsOwnSize) {
    const QImage pattern = twoColourPicture(64, 48, kRed, kBlue);
    const struct {
        const char* name;
        QByteArray bytes;
        // Largest difference allowed in a colour channel. Lossless kinds get 0 and lossy ones 40.
        // Sixteen-bit bitmaps get 8, since a 5-bit channel widened by shifting tops out at 31 * 8
        // = 248, which is 7 short of 255. The value 255 marks a row whose colours are not
        // compared.
        int tolerance;
        // Colour expected in the lower half. Rows that leave it out get blue; the one-bit bitmap
        // names black instead.
        QColor below = kBlue;
    } cases[] = {
        {"baseline.jpg", encode(pattern, "jpeg"), 40},
        {"progressive.jpg", encode(pattern, "jpeg", true), 40},
        {"grey.jpg", encode(pattern.convertToFormat(QImage::Format_Grayscale8), "jpeg"), 255},
        {"one.bmp", bitmap(64, 48, 1), 0, Qt::black},
        {"four.bmp", bitmap(64, 48, 4), 0},
        {"eight.bmp", bitmap(64, 48, 8), 0},
        {"sixteen.bmp", bitmap(64, 48, 16), 8},
        {"fields.bmp", bitmap(64, 48, 16, BmpKind::BitFields565), 8},
        {"twentyfour.bmp", bitmap(64, 48, 24), 0},
        {"thirtytwo.bmp", bitmap(64, 48, 32), 0},
        {"topdown.bmp", bitmap(64, 48, 24, BmpKind::Rgb, true), 0},
        {"rle8.bmp", bitmap(64, 48, 8, BmpKind::Rle8), 0},
        {"rle4.bmp", bitmap(64, 48, 4, BmpKind::Rle4), 0},
        {"pattern.png", encode(pattern, "png"), 0},
        {"pattern.webp", encode(pattern, "webp"), 40},
    };
    // One window serves all rows, so each picture must also replace the one before it.
    ViewerWindow window;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window.show(c.name, c.bytes);
        EXPECT_EQ(window.message().toStdString(), "");
        const QImage& shown = window.form().Picture4->picture();
        // A wrong size ends the whole test here, before pixels outside the picture are read.
        ASSERT_EQ(shown.size(), QSize(64, 48));
        EXPECT_EQ(window.form().Picture4->innerSize(), QSize(64, 48));
        // A grey picture cannot match red or blue, so only its message and sizes are checked.
        if (c.tolerance < 255) {
            // Row 0 lies in the upper half and row 40 in the lower, so a bitmap read upside down
            // fails here. Both are at least 16 rows away from the edge at row 24, where lossy
            // coding blends the colours.
            EXPECT_TRUE(near(shown.pixelColor(10, 0), kRed, c.tolerance))
                << shown.pixelColor(10, 0).name().toStdString();
            EXPECT_TRUE(near(shown.pixelColor(10, 40), c.below, c.tolerance))
                << shown.pixelColor(10, 40).name().toStdString();
        }
    }
}

TEST(ViewerLoading, GifShowsItsFirstFrame) {
    ViewerWindow window;
    // Two frames in different colours: showing the second one would fail the red check below.
    window.show("two.gif", gif(8, 6, {1, 2}));
    const QImage& shown = window.form().Picture4->picture();
    ASSERT_EQ(shown.size(), QSize(8, 6));
    // Compared exactly, because GIF stores palette colours without loss.
    EXPECT_EQ(shown.pixelColor(3, 3), kRed);
}

TEST(ViewerLoading, JpegTurnsUprightByItsOrientationTag) {
    ViewerWindow window;
    // 40 wide, 20 high, red in the top half; tag 6 says turn a quarter clockwise, so the red
    // half becomes the right-hand one.
    window.show("turned.jpg", withExifOrientation(encode(twoColourPicture(40, 20, kRed, kBlue), "jpeg"), 6));
    const QImage& shown = window.form().Picture4->picture();
    ASSERT_EQ(shown.size(), QSize(20, 40));
    // A quarter turn clockwise moves (x, y) of the 20-high source to (19 - y, x). So (17, 20)
    // comes from (20, 2) in the red half, and (3, 20) from (20, 16) in the blue half.
    EXPECT_TRUE(near(shown.pixelColor(17, 20), kRed, 40));
    EXPECT_TRUE(near(shown.pixelColor(3, 20), kBlue, 40));
}

TEST(ViewerLoading, OpensNamesThatAreNotUtf8ByTheirBytes) {
    ViewerWindow window;
    // These bytes are not valid UTF-8, so a name decoded as UTF-8 and encoded again would no
    // longer match the file.
    const std::string bytes = window.folder().path() + "/\xB2\xE8\xC1\xFC.jpg";  // EUC-JP "画像"
    writeFile(bytes, encode(twoColourPicture(30, 20, kRed, kBlue), "jpeg"));
    // The file is written before the path is set, so the list finds it when it takes up the
    // folder.
    window.form().File2->setPath(window.folder().qpath());
    ASSERT_EQ(window.form().File2->count(), 1);
    // The click uses the name as the list gives it; the viewer has to get from that back to the
    // bytes on disk.
    window.click(window.form().File2->fileName(0));
    EXPECT_EQ(window.message().toStdString(), "");
    EXPECT_EQ(window.form().Picture4->picture().size(), QSize(30, 20));
}

TEST(ViewerLoading, PictureBackgroundIsTheWindowTextColour) {
    ViewerWindow window;
    EXPECT_EQ(window.form().Picture4->background(), QApplication::palette().color(QPalette::WindowText));
}

// Takes the array by value, so the caller's picture stays whole for other rows. The offset must
// lie inside the array.
QByteArray withByte(QByteArray bytes, qsizetype offset, char value) {
    bytes[offset] = value;
    return bytes;
}

// Overwrites four bytes at the offset, lowest byte first as BMP headers store numbers: 0xFFFF
// becomes FF FF 00 00, and -10 becomes F6 FF FF FF. All four bytes must already exist.
QByteArray withLittle32(QByteArray bytes, qsizetype offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[offset + i] = char((value >> (8 * i)) & 0xFF);
    }
    return bytes;
}

TEST(ViewerLoading, FilesItCannotShowLeaveAMessageAndAClearedBox) {
    const QByteArray jpeg = encode(twoColourPicture(200, 150, kRed, kBlue), "jpeg");
    const QByteArray progressive = encode(twoColourPicture(200, 150, kRed, kBlue), "jpeg", true);
    const QByteArray png = encode(twoColourPicture(200, 150, kRed, kBlue), "png");
    const QByteArray bmp = bitmap(200, 150, 24);
    // With a 40-byte info header the red, green and blue masks stand at offsets 54, 58 and 62. The
    // rows below zero the first two, or widen green to 0xFFFF so that it overlaps its neighbours.
    const QByteArray fields = bitmap(20, 10, 16, BmpKind::BitFields565);
    const QByteArray gifBytes = gif(20, 10, {1});
    const QString damaged = messages::pictureDamaged();
    const QString truncated = messages::pictureTruncated();
    const QString notPicture = messages::notAPicture();
    // In the BMP header, width is at offset 18, height at 22 and bits per pixel at 28. Height
    // 0x80000000 is the lowest signed 32-bit value, which has no positive counterpart. Cut JPEG,
    // BMP and GIF files are expected to be called truncated, but cut PNG and WebP files damaged.
    const struct {
        const char* name;
        QByteArray bytes;
        QString reason;
    } cases[] = {
        {"notes.jpg", QByteArray("これは画像ではありません\n"), notPicture},
        {"empty.bmp", QByteArray(), notPicture},
        {"noend.jpg", jpeg.left(jpeg.size() - 2), truncated},
        {"half.jpg", jpeg.left(jpeg.size() / 2), truncated},
        {"halfprogressive.jpg", progressive.left(progressive.size() / 2), truncated},
        {"header.jpg", jpeg.left(20), truncated},
        {"scrambled.jpg", jpeg.left(jpeg.size() / 2) + QByteArray(64, '\xFF') + jpeg.mid(jpeg.size() / 2),
         damaged},
        {"half.bmp", bmp.left(bmp.size() / 2), truncated},
        {"short.bmp", bmp.left(10), truncated},
        {"nomasks.bmp", withLittle32(withLittle32(fields, 54, 0), 58, 0), damaged},
        {"overlapping.bmp", withLittle32(fields, 58, 0xFFFF), damaged},
        {"negative.bmp", withLittle32(bmp, 22, 0x80000000u), damaged},
        {"negativerle.bmp", withLittle32(bitmap(20, 10, 8, BmpKind::Rle8), 22, std::uint32_t(-10)), damaged},
        {"zerowidth.bmp", withLittle32(bmp, 18, 0), damaged},
        {"depth.bmp", withByte(bmp, 28, 7), damaged},
        {"half.gif", gifBytes.left(gifBytes.size() / 2 + 10), truncated},
        {"noframe.gif", gifBytes.left(25) + QByteArray(1, char(0x3B)), damaged},
        {"half.png", png.left(png.size() / 2), damaged},
        {"half.webp",
         [] {
             const QByteArray webp = encode(twoColourPicture(200, 150, kRed, kBlue), "webp");
             return webp.left(webp.size() / 2);
         }(),
         damaged},
    };
    ViewerWindow window;
    Form1& form = window.form();
    window.put("good.bmp", bitmap(30, 20, 24));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A good picture is shown before each bad file; otherwise an empty box afterwards would
        // prove nothing.
        window.click(QStringLiteral("good.bmp"));
        ASSERT_FALSE(form.Picture4->picture().isNull());
        window.show(c.name, c.bytes);
        const QString full = joinPath(window.folder().qpath(), QString::fromUtf8(c.name));
        EXPECT_EQ(window.message().toStdString(), messages::pictureNotShown(full, c.reason).toStdString());
        EXPECT_TRUE(form.Picture4->picture().isNull());
    }
    // After all the failures a good file must still load, remove the message and size the box.
    window.click(QStringLiteral("good.bmp"));
    EXPECT_EQ(window.message().toStdString(), "");
    EXPECT_EQ(form.Picture4->innerSize(), QSize(30, 20));
}

TEST(ViewerLoading, PicturesBeyondTheAllocationLimitAreRefusedWithTheirSize) {
    ViewerWindow window;
    const struct {
        const char* name;
        QByteArray bytes;
        // The size the message must name. It is what the file's header claims, while the pixel
        // data encoded is only 4 or 16 on a side. At four bytes a pixel, 14000 by 14000 takes
        // 784,000,000 bytes, and a turned copy beside it doubles that.
        int width;
        int height;
    } cases[] = {
        {"huge.gif", gif(4, 4, {1}, 65535, 65535), 65535, 65535},
        {"huge.jpg", withJpegSize(encode(twoColourPicture(16, 16, kRed, kBlue), "jpeg"), 20000, 20000), 20000,
         20000},
        {"hugeprogressive.jpg",
         withJpegSize(encode(twoColourPicture(16, 16, kRed, kBlue), "jpeg", true), 65000, 65000), 65000,
         65000},
        // Within the limit as it stands, not with the copy a quarter turn needs beside it.
        {"hugeturned.jpg",
         withExifOrientation(
             withJpegSize(encode(twoColourPicture(16, 16, kRed, kBlue), "jpeg"), 14000, 14000), 6),
         14000, 14000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window.show(c.name, c.bytes);
        const QString full = joinPath(window.folder().qpath(), QString::fromUtf8(c.name));
        EXPECT_EQ(
            window.message().toStdString(),
            messages::pictureNotShown(full, messages::pictureTooLarge(c.width, c.height)).toStdString());
        EXPECT_TRUE(window.form().Picture4->picture().isNull());
    }
}

TEST(ViewerLoading, VanishedFilesPipesAndNoSelectionAreToldApart) {
    ViewerWindow window;
    Form1& form = window.form();
    window.put("gone.jpg", encode(twoColourPicture(20, 20, kRed, kBlue), "jpeg"));
    // Removed after it was listed, so the click names a file that no longer exists.
    std::filesystem::remove(window.folder().file("gone.jpg"));
    window.click(QStringLiteral("gone.jpg"));
    const QString gone = joinPath(window.folder().qpath(), QStringLiteral("gone.jpg"));
    EXPECT_EQ(window.message().toStdString(),
              messages::pictureNotShown(gone, messages::pictureMissing()).toStdString());

    // A pipe under a picture's name must not hang the window.
    ASSERT_EQ(::mkfifo(window.folder().file("pipe.jpg").c_str(), 0600), 0);
    // Called directly, without the window. Opening a pipe for reading normally blocks until a
    // writer comes, and here none does, so the kind of file has to be found out without waiting.
    const LoadedPicture pipe = loadPicture(QString::fromStdString(window.folder().file("pipe.jpg")));
    EXPECT_EQ(pipe.failure, LoadFailure::NotAFile);
    std::filesystem::create_directory(window.folder().file("folder.jpg"));
    EXPECT_EQ(loadPicture(QString::fromStdString(window.folder().file("folder.jpg"))).failure,
              LoadFailure::NotAFile);

    window.show("good.jpg", encode(twoColourPicture(20, 20, kRed, kBlue), "jpeg"));
    ASSERT_FALSE(form.Picture4->picture().isNull());
    form.File2->clearSelection();
    // The handler is called by hand, to run it with nothing selected.
    form.File2_Click();
    EXPECT_EQ(window.message().toStdString(), messages::noPictureSelected().toStdString());
    EXPECT_TRUE(form.Picture4->picture().isNull());
    // The picture is gone but the box keeps the size of the last good one.
    EXPECT_EQ(form.Picture4->innerSize(), QSize(20, 20));  // cleared in place
}

}  // namespace
}  // namespace velmira::test
