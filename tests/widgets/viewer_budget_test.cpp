// What the viewer refuses before it starts work that no real picture asks for, and the JPEGs
// that go through the JPEG path whatever their colour model: four-ink pictures, cut short or
// whole, and orientation tags of every integer type.

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "base/FileNames.h"
#include "base/Messages.h"
#include "tests/widgets/viewer_jpeg_fixtures.h"
#include "tests/widgets/viewer_window.h"

namespace velmira::test {
namespace {

const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);

std::string notShown(const ViewerWindow& window, const char* name, const QString& reason) {
    return messages::pictureNotShown(joinPath(window.folder().qpath(), QString::fromUtf8(name)), reason)
        .toStdString();
}

// Red over blue as inks: red is magenta and yellow, blue cyan and magenta.
Inks redOverBlue(int, int y, int height, AdobeMarker adobe) {
    const Inks ink = y < height / 2 ? Inks{0, 255, 255, 0} : Inks{255, 255, 0, 0};
    if (adobe == AdobeMarker::Left) {
        return ink;
    }
    return Inks{std::uint8_t(255 - ink[0]), std::uint8_t(255 - ink[1]), std::uint8_t(255 - ink[2]),
                std::uint8_t(255 - ink[3])};
}

QByteArray redOverBlueInks(InkModel model, AdobeMarker adobe, bool progressive) {
    return inkJpeg(
        64, 48, [adobe](int x, int y) { return redOverBlue(x, y, 48, adobe); }, model, adobe, progressive);
}

TEST(ViewerInks, FourInkJpegsShowInTheirColours) {
    const struct {
        const char* name;
        InkModel model;
        AdobeMarker adobe;
        bool progressive;
    } cases[] = {
        {"adobe-cmyk.jpg", InkModel::Cmyk, AdobeMarker::Written, false},
        {"adobe-cmyk-progressive.jpg", InkModel::Cmyk, AdobeMarker::Written, true},
        {"adobe-ycck.jpg", InkModel::Ycck, AdobeMarker::Written, false},
        {"adobe-ycck-progressive.jpg", InkModel::Ycck, AdobeMarker::Written, true},
        {"plain-cmyk.jpg", InkModel::Cmyk, AdobeMarker::Left, false},
    };
    ViewerWindow window;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window.show(c.name, redOverBlueInks(c.model, c.adobe, c.progressive));
        ASSERT_EQ(window.message().toStdString(), "");
        const QImage& shown = window.form().Picture4->picture();
        ASSERT_EQ(shown.size(), QSize(64, 48));
        EXPECT_TRUE(near(shown.pixelColor(10, 5), kRed, 24)) << shown.pixelColor(10, 5).name().toStdString();
        EXPECT_TRUE(near(shown.pixelColor(50, 40), kBlue, 24))
            << shown.pixelColor(50, 40).name().toStdString();
    }
}

TEST(ViewerInks, CutFourInkJpegsSayTheyAreCutShort) {
    ViewerWindow window;
    for (const InkModel model : {InkModel::Cmyk, InkModel::Ycck}) {
        for (const bool progressive : {false, true}) {
            const QByteArray whole = redOverBlueInks(model, AdobeMarker::Written, progressive);
            for (const qsizetype length : {whole.size() / 2, whole.size() - 2}) {
                SCOPED_TRACE(std::to_string(int(model)) + " progressive " + std::to_string(progressive) +
                             " cut at " + std::to_string(length));
                window.show("cut.jpg", whole.left(length));
                EXPECT_EQ(window.message().toStdString(),
                          notShown(window, "cut.jpg", messages::pictureTruncated()));
                EXPECT_TRUE(window.form().Picture4->picture().isNull());
            }
        }
    }
}

TEST(ViewerBudget, ManyEmptyScansShowWhenSmallAndAreRefusedAtOnceWhenLarge) {
    ViewerWindow window;
    // The same structure at 64 x 64 is a valid picture: flat mid-grey.
    window.show("small.jpg", emptyScansJpeg(64, 64, 499));
    ASSERT_EQ(window.message().toStdString(), "");
    const QImage& shown = window.form().Picture4->picture();
    ASSERT_EQ(shown.size(), QSize(64, 64));
    EXPECT_EQ(shown.pixelColor(31, 31), QColor(128, 128, 128));

    // 13000 x 13000 with 499 empty scans after the first: minutes of work for nothing.
    const QByteArray large = emptyScansJpeg(13000, 13000, 499);
    window.put("large.jpg", large);
    QElapsedTimer clock;
    clock.start();
    window.click(QStringLiteral("large.jpg"));
    const qint64 took = clock.elapsed();
    EXPECT_EQ(window.message().toStdString(), notShown(window, "large.jpg", messages::pictureTooComplex()));
    EXPECT_TRUE(window.form().Picture4->picture().isNull());
    // Not a speed figure: a decode that started would take tens of seconds, not one.
    EXPECT_LT(took, 5000);
}

TEST(ViewerBudget, ScansPastTheBoundAreTooComplexAndPicturesPastTheMemoryTooLargeWhateverTheirScans) {
    const struct {
        const char* name;
        QByteArray bytes;
        QString reason;
    } cases[] = {
        {"scans.jpg", emptyScansJpeg(16, 16, 500), messages::pictureTooComplex()},
        // A stray byte after the start of image: still a JPEG to any reader, so still bounded.
        {"stray.jpg", emptyScansJpeg(13000, 13000, 499).insert(2, '\0'), messages::pictureTooComplex()},
        {"ink-scans.jpg", manyScansInkJpeg(4000, 4000, 30000), messages::pictureTooComplex()},
        // A whole picture of coefficients for 16000 x 16000 four-ink pixels takes 2 GB.
        {"ink-large.jpg", manyScansInkJpeg(16000, 16000, 10), messages::pictureTooLarge(16000, 16000)},
        {"ink-large-scans.jpg", manyScansInkJpeg(16000, 16000, 880), messages::pictureTooLarge(16000, 16000)},
    };
    ViewerWindow window;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window.show(c.name, c.bytes);
        EXPECT_EQ(window.message().toStdString(), notShown(window, c.name, c.reason));
    }
}

TEST(ViewerBudget, PngAndMngPastTheLimitAreTooLargeNotDamaged) {
    const char* png = "\x89PNG\r\n\x1a\n";
    const char* mng = "\x8aMNG\r\n\x1a\n";
    const struct {
        const char* name;
        QByteArray bytes;
        int width;
        int height;
    } cases[] = {
        {"long.png", pngFamilyHeader(png, "IHDR", 2147483647u, 1), 2147483647, 1},
        {"square.png", pngFamilyHeader(png, "IHDR", 20000, 20000), 20000, 20000},
        {"square.mng", pngFamilyHeader(mng, "MHDR", 20000, 20000), 20000, 20000},
    };
    ViewerWindow window;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window.show(c.name, c.bytes);
        EXPECT_EQ(window.message().toStdString(),
                  notShown(window, c.name, messages::pictureTooLarge(c.width, c.height)));
    }
}

TEST(ViewerOrientation, EveryIntegerTypeTurnsThePictureAndOutOfRangeValuesAreIgnored) {
    // 40 wide, 20 high, red in the top half; 6 turns it a quarter clockwise, so that red is
    // on the right of a 20 x 40 picture.
    const QByteArray jpeg = encode(twoColourPicture(40, 20, kRed, kBlue), "jpeg");
    const struct {
        const char* name;
        std::int64_t value;
        TiffType type;
        bool turned;
    } cases[] = {
        {"short.jpg", 6, TiffType::Short, true},
        {"long.jpg", 6, TiffType::Long, true},
        {"signed-short.jpg", 6, TiffType::SignedShort, true},
        {"signed-long.jpg", 6, TiffType::SignedLong, true},
        {"short-nine.jpg", 9, TiffType::Short, false},
        {"short-zero.jpg", 0, TiffType::Short, false},
        {"long-high-bits.jpg", 0x10006, TiffType::Long, false},
        {"signed-long-negative.jpg", -6, TiffType::SignedLong, false},
        {"signed-short-negative.jpg", -2, TiffType::SignedShort, false},
    };
    ViewerWindow window;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window.show(c.name, withExifOrientation(jpeg, c.value, c.type));
        ASSERT_EQ(window.message().toStdString(), "");
        const QImage& shown = window.form().Picture4->picture();
        if (c.turned) {
            ASSERT_EQ(shown.size(), QSize(20, 40));
            EXPECT_TRUE(near(shown.pixelColor(17, 20), kRed, 40));
            EXPECT_TRUE(near(shown.pixelColor(3, 20), kBlue, 40));
        } else {
            ASSERT_EQ(shown.size(), QSize(40, 20));
            EXPECT_TRUE(near(shown.pixelColor(20, 3), kRed, 40));
        }
    }
}

}  // namespace
}  // namespace velmira::test
