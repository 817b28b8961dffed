// Pictures damaged at random places: whatever the bytes, the loader returns either a picture
// or a reason, never both, and never more than the allocation limit allows.

#include <gtest/gtest.h>

#include <random>

#include "tests/support/TestSupport.h"
#include "tests/widgets/viewer_fixtures.h"
#include "viewer/PictureLoader.h"

namespace velmira::test {
namespace {

// Cuts or overwrites small well-formed files of several formats, loads each result through
// loadPicture and checks only that the outcome is consistent, not which reason comes back.
// damaged() works on its own copy, so an original serves all its variants. It either cuts to a
// strictly shorter length, possibly zero, or overwrites one to eight bytes and keeps the length.
// The input must not be empty, because its size is the divisor. The generator comes by reference,
// so every call moves one shared sequence on.
QByteArray damaged(QByteArray bytes, std::mt19937& random) {
    if (random() % 4 == 0) {
        return bytes.left(qsizetype(random() % std::uint32_t(bytes.size())));
    }
    const int changes = 1 + int(random() % 8);
    for (int i = 0; i < changes; ++i) {
        bytes[qsizetype(random() % std::uint32_t(bytes.size()))] = char(random());
    }
    return bytes;
}

TEST(ViewerDamage, RandomDamageGivesAPictureOrAReason) {
    const QImage pattern = twoColourPicture(48, 32, Qt::red, Qt::blue);
    const struct {
        const char* name;
        QByteArray bytes;
    } originals[] = {
        {"baseline.jpg", encode(pattern, "jpeg")},
        {"progressive.jpg", encode(pattern, "jpeg", true)},
        {"turned.jpg", withExifOrientation(encode(pattern, "jpeg"), 8)},
        {"eight.bmp", bitmap(48, 32, 8)},
        {"fields.bmp", bitmap(48, 32, 16, BmpKind::BitFields565)},
        {"rle4.bmp", bitmap(48, 32, 4, BmpKind::Rle4)},
        {"frames.gif", gif(12, 8, {1, 2})},
        {"pattern.png", encode(pattern, "png")},
        {"pattern.webp", encode(pattern, "webp")},
    };
    TempFolder folder;
    // The fixed seed repeats the same draws on each run. Adding or reordering originals changes
    // the damage done to those after them.
    std::mt19937 random(20240611);
    for (const auto& original : originals) {
        for (int variant = 0; variant < 60; ++variant) {
            const QByteArray bytes = damaged(original.bytes, random);
            SCOPED_TRACE(std::string(original.name) + " variant " + std::to_string(variant));
            const std::string path = folder.file(original.name);
            writeFile(path, bytes);
            const LoadedPicture loaded = loadPicture(QString::fromStdString(path));
            // Comparing the two conditions rejects both mixtures: a picture with a failure, and no
            // picture without one.
            EXPECT_EQ(loaded.failure == LoadFailure::None, !loaded.picture.isNull());
            // The product is taken in 64 bits at four bytes a pixel; a null picture counts as 0
            // and passes.
            EXPECT_LE(std::int64_t(loaded.picture.width()) * loaded.picture.height() * 4,
                      allocationLimitBytes());
        }
    }
}

}  // namespace
}  // namespace velmira::test
