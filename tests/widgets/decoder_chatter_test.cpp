#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QBuffer>
#include <QImage>
#include <QLoggingCategory>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/DecoderChatter.h"
#include "tests/support/TestSupport.h"

namespace velmira {
namespace {

Q_LOGGING_CATEGORY(lcChatterTest, "velmira.test")

QByteArray encoded(const char* format) {
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// What reaches the standard error, with and without the filter, while the work runs.
template <typename Work>
std::string standardErrorOf(const std::string& path, bool quiet, Work work) {
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(file, STDERR_FILENO);
    close(file);
    if (quiet) {
        const test::QuietDecoderChatter filter;
        work();
    } else {
        work();
    }
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    return test::readText(path);
}

// A damaged PNG (libpng about its header's checksum), a cut JPEG (libjpeg, through Qt) and
// warnings that are no decoder's, some of which name libpng.
void speak() {
    QByteArray png = encoded("PNG");
    png[29] = char(png[29] ^ 0x5A);  // the IHDR chunk's checksum
    EXPECT_TRUE(QImage::fromData(png, "PNG").isNull());
    QImage::fromData(encoded("JPEG").left(300), "JPEG");
    // An Apple icon whose header gives a length of 1 GB, and an MNG whose header is noise.
    QImage::fromData(QByteArray("icns\x40\0\0\0ic08\0\0\0\x10", 16), "ICNS");
    QImage::fromData(QByteArray("\x8aMNG\r\n\x1a\n\0\0\0\x1cMHDR", 16) + QByteArray(200, 'x'), "MNG");
    qWarning("the folder could not be read");
    qCWarning(lcChatterTest, "libpng error: a message of ours that quotes it");
    qInfo("libpng is named here, but no decoder says it");
    std::fputs("a line without its end", stderr);
}

TEST(DecoderChatter, DamagedPicturesAreQuietAndEveryOtherLineShows) {
    test::TempFolder folder;
    const std::string loud = standardErrorOf(folder.file("loud"), false, speak);
    ASSERT_NE(loud.find("libpng error: IHDR: CRC error\n"), std::string::npos) << "libpng said nothing:\n"
                                                                               << loud;
    ASSERT_NE(loud.find("qt.gui.imageio.jpeg: "), std::string::npos) << "libjpeg said nothing:\n" << loud;
    ASSERT_NE(loud.find("\nQICNSHandler::"), std::string::npos) << "the icon plug-in said nothing:\n" << loud;
    ASSERT_NE(loud.find("\nMNG error "), std::string::npos) << "the MNG plug-in said nothing:\n" << loud;

    const std::string quiet = standardErrorOf(folder.file("quiet"), true, speak);
    EXPECT_EQ(quiet,
              "the folder could not be read\n"
              "velmira.test: libpng error: a message of ours that quotes it\n"
              "libpng is named here, but no decoder says it\n"
              "a line without its end");
}

}  // namespace
}  // namespace velmira
