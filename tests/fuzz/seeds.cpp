// Writes the fuzzers' seed corpora: DIR/picture holds well-formed pictures
// of every kind the viewer reads, from the same writers as the viewer's tests,
// and DIR/copies the bytes of copy calls at the places the effects use and at the ends of
// the integer range.

#include <QCoreApplication>
#include <QImage>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/fuzz/CopyCase.h"
#include "tests/widgets/viewer_fixtures.h"
#include "tests/widgets/viewer_jpeg_fixtures.h"

namespace {

using velmira::fuzz::CopyCase;
using velmira::fuzz::CopyKind;
using velmira::fuzz::SurfaceShape;

// Each picture is built in memory while the table is initialised, so nothing is written until all
// of them exist. The names only tell the seeds apart and must differ: picture_fuzzer.cpp saves
// every input under one name without an extension, so the loader sees the bytes alone.
void writePictures(const std::filesystem::path& folder) {
    using namespace velmira::test;
    const QImage pattern = twoColourPicture(24, 16, Qt::red, Qt::blue);
    // The smallest picture there is: in JPEG even one pixel is coded as a whole 8 × 8 block, most
    // of which the reader has to crop away.
    const QImage dot = twoColourPicture(1, 1, Qt::red, Qt::blue);
    const struct {
        const char* name;
        QByteArray bytes;
    } pictures[] = {
        {"baseline.jpg", encode(pattern, "jpeg")},
        {"progressive.jpg", encode(pattern, "jpeg", true)},
        {"grey.jpg", encode(pattern.convertToFormat(QImage::Format_Grayscale8), "jpeg")},
        {"turned.jpg", withExifOrientation(encode(pattern, "jpeg"), 6)},
        {"dot.jpg", encode(dot, "jpeg")},
        {"dotprogressive.jpg", encode(dot, "jpeg", true)},
        // Progressive files of many scans, grey and of four inks, for the scan counting.
        {"scans.jpg", emptyScansJpeg(16, 16, 40)},
        {"inks.jpg", manyScansInkJpeg(32, 32, 12)},
        {"one.bmp", bitmap(24, 16, 1)},
        {"four.bmp", bitmap(24, 16, 4)},
        {"eight.bmp", bitmap(24, 16, 8)},
        {"sixteen.bmp", bitmap(24, 16, 16)},
        {"fields.bmp", bitmap(24, 16, 16, BmpKind::BitFields565)},
        {"twentyfour.bmp", bitmap(24, 16, 24)},
        {"thirtytwo.bmp", bitmap(24, 16, 32)},
        {"topdown.bmp", bitmap(24, 16, 24, BmpKind::Rgb, true)},
        {"rle8.bmp", bitmap(24, 16, 8, BmpKind::Rle8)},
        {"rle4.bmp", bitmap(24, 16, 4, BmpKind::Rle4)},
        {"dot.bmp", bitmap(1, 1, 24)},
        {"frames.gif", gif(12, 8, {1, 2, 3})},
        {"dot.gif", gif(1, 1, {1})},
        {"pattern.png", encode(pattern, "png")},
        {"dot.png", encode(dot, "png")},
        {"alpha.png", encode(pattern.convertToFormat(QImage::Format_ARGB32), "png")},
        // Other kinds the loader hands to Qt's readers.
        {"pattern.webp", encode(pattern, "webp")},
        {"pattern.tiff", encode(pattern, "tiff")},
        {"pattern.ico", encode(pattern, "ico")},
        {"pattern.ppm", encode(pattern, "ppm")},
        {"pattern.xpm", encode(pattern, "xpm")},
    };
    for (const auto& picture : pictures) {
        writeFile((folder / picture.name).string(), picture.bytes);
    }
}

// Values fill the array from the front and the rest stay 0, so a Block case given six has a
// sourceWidth and sourceHeight of 0. The list may hold at most eight, since the loop has no bound
// of its own.
CopyCase copyCase(CopyKind kind, SurfaceShape target, SurfaceShape source,
                  std::initializer_list<std::int32_t> values) {
    CopyCase copy;
    copy.kind = kind;
    copy.target = target;
    copy.source = source;
    int i = 0;
    for (const std::int32_t value : values) {
        copy.values[i++] = value;
    }
    // By now i is the count of values given: six make the seed 0x5EED0006, none make 0x5EED0000.
    copy.seed = 0x5EED0000u + std::uint32_t(i);
    return copy;
}

// Shapes must keep to the ranges in CopyCase.h, or readShape's remainders turn them into others: a
// width of 300 is stored as 299 and read back as 1 + 299 % 320 = 300, but 321 would come back as
// 1.
void writeCopies(const std::filesystem::path& folder) {
    const SurfaceShape display{300, 200, 3};
    const SurfaceShape title{140, 50, 1};
    const SurfaceShape small{7, 5, 0};
    // Several cases sit right on an edge. A target x of INT_MAX plus a width of 5 passes the
    // 32-bit range, INT_MIN plus INT_MAX is -1 and so ends left of the surface, and source row 50
    // of the title is one past its last row, 49.
    const CopyCase cases[] = {
        copyCase(CopyKind::Block, display, title, {70, 50, 140, 50, 0, 0}),
        copyCase(CopyKind::Block, display, title, {-30, -7, 140, 50, -3, 2}),
        copyCase(CopyKind::Block, small, title, {-2, 1, INT_MAX, INT_MAX, INT_MIN, 0}),
        copyCase(CopyKind::Block, display, small, {INT_MAX, INT_MIN, 5, 5, 0, 0}),
        copyCase(CopyKind::Block, display, title, {10, 10, 0, 50, 0, 0}),
        copyCase(CopyKind::Block, display, title, {75, 55, 5, 5, 10, 5}),     // a scatter tile
        copyCase(CopyKind::Block, display, title, {80, 60, 10, 10, 20, 10}),  // a reveal tile
        copyCase(CopyKind::Block, display, title, {3, 7, 9, 3, 1, 1}),
        copyCase(CopyKind::Stretch, display, title, {90, 0, 140, 100, 0, 50, 140, 1}),
        copyCase(CopyKind::Stretch, display, title, {-70, -20, 420, 150, 0, 0, 140, 50}),
        copyCase(CopyKind::Stretch, small, title, {0, 0, 3, 2, 0, 0, 140, 50}),
        copyCase(CopyKind::Stretch, display, title, {-5, -5, INT_MAX, INT_MAX, -10, -10, INT_MAX, INT_MAX}),
        copyCase(CopyKind::Stretch, display, title, {INT_MIN, 0, INT_MAX, 10, 0, 0, 140, 50}),
        copyCase(CopyKind::Stretch, display, title, {0, 0, 10, 10, 0, 0, 0, 50}),
        copyCase(CopyKind::ClearStage, display, small, {}),
        copyCase(CopyKind::ClearStage, small, small, {}),
        copyCase(CopyKind::FillRect, display, small, {-3, -3, 20, 20}),
        copyCase(CopyKind::FillRect, display, small, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}),
    };
    // The position in the list names the file, from case0 on. Putting a case in the middle renames
    // those after it, and a shorter list leaves old files behind, as nothing empties the folder.
    int number = 0;
    for (const CopyCase& copy : cases) {
        const std::vector<std::uint8_t> bytes = velmira::fuzz::writeCopyCase(copy);
        // The size is passed along because the bytes hold zeros: a Block case begins with one, and
        // a plain C string would end there.
        velmira::test::writeFile((folder / ("case" + std::to_string(number++))).string(),
                                 std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Made before argc is tested, since Qt takes argc by reference and may remove options of its
    // own, and before any picture is encoded, since Qt looks for image format plugins along the
    // application's library paths.
    QCoreApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder(argv[1]);
    // Missing parents are made too, and a folder that already exists is no error, so a second run
    // writes into the same place.
    std::filesystem::create_directories(folder / "picture");
    std::filesystem::create_directories(folder / "copies");
    writePictures(folder / "picture");
    writeCopies(folder / "copies");
    return 0;
}
