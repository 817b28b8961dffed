// The button's first paint may show the face a previous launch kept, so that the window
// needs no fonts before it is on the screen. What it shows must be what drawing would have
// shown: a face kept for another caption, size, font, palette or background is not shown,
// a face that the fonts now draw otherwise is replaced at once, and a damaged file is no face.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <functional>
#include <memory>

#include "controls/ButtonFace.h"
#include "controls/CommandButton.h"
#include "tests/support/Files.h"
#include "tests/support/TestSupport.h"

namespace velmira {
namespace {

constexpr QRgb kPlanted = 0xffff00ff;

// A black window holding the button as the program's window does.
struct Launch {
    QWidget window;
    CommandButton* button;

    explicit Launch(const QString& facePath, const std::function<void(Launch&)>& change = {}) {
        window.resize(120, 80);
        QPalette colors = window.palette();
        colors.setColor(QPalette::Window, Qt::black);
        window.setPalette(colors);
        window.setAutoFillBackground(true);
        button = new CommandButton(&window, QStringLiteral("CLICK HERE"), 2);
        button->setGeometry(10, 20, 49, 49);
        if (change) {
            change(*this);
        }
        button->showFaceFirst(facePath, readButtonFace(facePath));
        window.show();
    }

    // What the window's last paint left where the button is.
    QImage buttonOnScreen() const {
        return QGuiApplication::primaryScreen()
            ->grabWindow(window.winId(), 10, 20, 49, 49)
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
};

QImage filled(QSize size, QRgb color) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

ino_t inodeOf(const QString& path) {
    struct stat status {};
    return ::stat(path.toLocal8Bit().constData(), &status) == 0 ? status.st_ino : 0;
}

class ButtonFaceTest : public ::testing::Test {
protected:
    test::TempFolder folder;
    const QString facePath = folder.qpath() + QStringLiteral("/cache/Velmira/button-face");

    // The face a first launch keeps, and what its first paint showed.
    QImage firstLaunch() {
        Launch launch(facePath);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&launch.window));
        QImage shown = launch.buttonOnScreen();
        launch.button->settleFace();
        return shown;
    }

    // The kept face, its pixels replaced by one colour that drawing never gives.
    void plantPixels() {
        std::optional<ButtonFace> face = readButtonFace(facePath);
        ASSERT_TRUE(face);
        face->pixels = filled(face->pixels.size(), kPlanted);
        ASSERT_EQ(writeButtonFace(facePath, *face), FaceWritten::Yes);
    }
};

TEST_F(ButtonFaceTest, AFirstLaunchKeepsWhatItsFirstPaintShowedAndTheNextShowsItWithoutDrawing) {
    const QImage drawn = firstLaunch();
    ASSERT_FALSE(drawn.isNull());
    EXPECT_NE(drawn, filled(drawn.size(), 0xff000000)) << "the first paint should draw the button";
    std::optional<ButtonFace> kept = readButtonFace(facePath);
    ASSERT_TRUE(kept) << "the first launch should keep its button's face";
    EXPECT_EQ(kept->pixels, drawn);

    // The next launch shows the kept pixels as they are: planted ones show that nothing drew.
    plantPixels();
    Launch next(facePath);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&next.window));
    EXPECT_EQ(next.buttonOnScreen(), filled(drawn.size(), kPlanted));
    // Once the fonts are there, the button is drawn, and the file holds what it shows.
    next.button->settleFace();
    EXPECT_TRUE(QTest::qWaitFor([&] { return next.buttonOnScreen() == drawn; }, 2000))
        << "a kept face that drawing no longer gives should be painted over";
    kept = readButtonFace(facePath);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->pixels, drawn);

    // A kept face that drawing still gives is left as it is, file and all.
    const ino_t before = inodeOf(facePath);
    Launch third(facePath);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&third.window));
    EXPECT_EQ(third.buttonOnScreen(), drawn);
    third.button->settleFace();
    EXPECT_EQ(inodeOf(facePath), before) << "an unchanged face should not be written again";
}

TEST_F(ButtonFaceTest, AFaceKeptInAnotherSettingIsNotShown) {
    const QImage drawn = firstLaunch();
    const struct {
        const char* what;
        std::function<void(Launch&)> change;
    } others[] = {
        {"another caption", [](Launch& l) { l.button->setText(QStringLiteral("CLICK THERE")); }},
        {"another size", [](Launch& l) { l.button->resize(50, 49); }},
        {"another font size",
         [](Launch& l) {
             QFont font = l.button->font();
             font.setPointSize(font.pointSize() + 3);
             l.button->setFont(font);
         }},
        {"another caption colour",
         [](Launch& l) {
             QPalette colors = l.button->palette();
             colors.setColor(QPalette::ButtonText, Qt::red);
             l.button->setPalette(colors);
         }},
        {"another background",
         [](Launch& l) {
             QPalette colors = l.window.palette();
             colors.setColor(QPalette::Window, Qt::darkBlue);
             l.window.setPalette(colors);
         }},
    };
    for (const auto& other : others) {
        SCOPED_TRACE(other.what);
        // A launch in the other setting keeps its own face; its pixels are then planted.
        {
            Launch launch(facePath, other.change);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&launch.window));
            launch.button->settleFace();
        }
        plantPixels();
        Launch launch(facePath);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&launch.window));
        EXPECT_EQ(launch.buttonOnScreen(), drawn);
        launch.button->settleFace();
        const std::optional<ButtonFace> kept = readButtonFace(facePath);
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->pixels, drawn) << "the file should hold the face of this setting again";
    }
}

TEST_F(ButtonFaceTest, AFileThatIsNotExactlyOneFaceHoldsNone) {
    const QImage drawn = firstLaunch();
    const QByteArray good = test::readAll(facePath.toStdString());
    ASSERT_FALSE(good.isEmpty());
    const std::optional<ButtonFace> kept = readButtonFace(facePath);
    ASSERT_TRUE(kept);
    const qsizetype settingLength = kept->setting.size();
    // Where the numbers lie: the mark is 8 bytes, then the setting's length, the setting,
    // the width and the height.
    const qsizetype widthAt = 8 + 4 + settingLength;
    const auto withNumber = [&good](qsizetype at, quint32 number) {
        QByteArray bytes = good;
        for (int i = 0; i < 4; ++i) {
            bytes[at + i] = char((number >> (8 * i)) & 0xff);
        }
        return bytes;
    };
    const struct {
        const char* what;
        QByteArray bytes;
    } damaged[] = {
        {"an empty file", QByteArray()},
        {"another mark", QByteArray(good).replace(0, 1, "X")},
        {"cut inside the mark", good.left(5)},
        {"cut inside the setting", good.left(8 + 4 + settingLength / 2)},
        {"a setting longer than the file", withNumber(8, quint32(good.size()))},
        {"a setting longer than 16 KiB", withNumber(8, 16 * 1024 + 1)},
        {"no width", withNumber(widthAt, 0)},
        {"a width of 1025", withNumber(widthAt, 1025)},
        {"a height of 2^31", withNumber(widthAt + 4, 0x80000000U)},
        {"a row's worth of pixels missing", good.left(good.size() - qsizetype(49) * 4)},
        {"one byte too many", good + QByteArray(1, '\0')},
    };
    for (const auto& file : damaged) {
        SCOPED_TRACE(file.what);
        ASSERT_TRUE(test::writeFile(facePath.toStdString(), file.bytes));
        EXPECT_FALSE(readButtonFace(facePath));
        // The button is drawn as if nothing were kept, and the file is mended.
        Launch launch(facePath);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&launch.window));
        EXPECT_EQ(launch.buttonOnScreen(), drawn);
        launch.button->settleFace();
        EXPECT_EQ(test::readAll(facePath.toStdString()), good);
    }

    // Not a file at all: nothing is read, and nothing waits for a writer that never comes.
    const QString pipe = folder.qpath() + QStringLiteral("/pipe");
    ASSERT_EQ(::mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);
    EXPECT_FALSE(readButtonFace(pipe));
    EXPECT_FALSE(readButtonFace(folder.qpath()));
    EXPECT_FALSE(readButtonFace(folder.qpath() + QStringLiteral("/missing")));
}

TEST_F(ButtonFaceTest, FacesReadBackAsWrittenAndOpaque) {
    ButtonFace face{QByteArrayLiteral("setting\n"), QImage(3, 2, QImage::Format_RGB32)};
    face.pixels.fill(0xff000000);
    face.pixels.setPixel(0, 0, 0xff102030);
    face.pixels.setPixel(2, 1, 0xff405060);
    ASSERT_EQ(writeButtonFace(facePath, face), FaceWritten::Yes);
    std::optional<ButtonFace> read = readButtonFace(facePath);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->setting, QByteArrayLiteral("setting\n"));
    ASSERT_EQ(read->pixels.size(), QSize(3, 2));
    EXPECT_EQ(read->pixels.pixel(0, 0), 0xff102030U);
    EXPECT_EQ(read->pixels.pixel(1, 0), 0xff000000U);
    EXPECT_EQ(read->pixels.pixel(2, 1), 0xff405060U);

    // A pixel that the file says is transparent shows opaque, in its colour: the fourth byte
    // of the first pixel, after the mark, the setting's length, the setting and the size.
    QByteArray bytes = test::readAll(facePath.toStdString());
    bytes[8 + 4 + 8 + 8 + 3] = '\0';
    ASSERT_TRUE(test::writeFile(facePath.toStdString(), bytes));
    read = readButtonFace(facePath);
    ASSERT_TRUE(read);
    EXPECT_EQ(reinterpret_cast<const QRgb*>(read->pixels.constScanLine(0))[0], 0xff102030U);

    // A place where no folder can be made: nothing is written, and nothing fails louder.
    ASSERT_TRUE(test::writeFile(folder.file("plain-file"), "x"));
    EXPECT_EQ(writeButtonFace(folder.qpath() + QStringLiteral("/plain-file/button-face"), face),
              FaceWritten::No);
    const ButtonFace tooLarge{QByteArrayLiteral("s"), QImage(1025, 1, QImage::Format_RGB32)};
    EXPECT_EQ(writeButtonFace(facePath, tooLarge), FaceWritten::No);
    EXPECT_TRUE(readButtonFace(facePath)) << "a refused write should leave the old face";
}

}  // namespace
}  // namespace velmira
