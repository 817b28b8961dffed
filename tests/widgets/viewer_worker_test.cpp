// A click loads its picture on a worker thread: the window goes on answering and showing the
// last picture until the new one is ready, a newer click takes an older one's place, and a
// file far larger than its picture is refused without being read.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImageReader>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "base/FileNames.h"
#include "base/Messages.h"
#include "tests/support/Sanitized.h"
#include "tests/widgets/viewer_window.h"
#include "viewer/PictureLoader.h"

namespace velmira::test {
namespace {

// Shading in every direction, so that no encoder makes the file trivially small to decode.
QImage shaded(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) {
            line[x] = qRgb((x * 7 + y) & 0xFF, (y * 3) & 0xFF, (x ^ y) & 0xFF);
        }
    }
    return picture;
}

// A small JPEG behind thousands of empty APP1 segments, and last an EXIF one that turns it.
QByteArray behindEmptySegments(int segments) {
    const QByteArray jpeg =
        withExifOrientation(encode(twoColourPicture(40, 20, Qt::red, Qt::blue), "jpeg"), 6);
    QByteArray empty;
    for (int i = 0; i < segments; ++i) {
        empty.append("\xFF\xE1\x00\x02", 4);
    }
    return jpeg.left(2) + empty + jpeg.mid(2);
}

struct Large {
    const char* name;
    QByteArray bytes;
    QSize shown;
    // Long enough to decode that a timer of 1 ms must tick meanwhile on any machine.
    bool slow = true;
};

std::vector<Large> largeOfEachKind() {
    const QImage picture = shaded(4096, 4096);
    return {
        {"large.png", encode(picture, "png"), QSize(4096, 4096)},
        {"large.tif", encode(picture, "tiff"), QSize(4096, 4096)},
        {"large.webp", encode(shaded(2048, 2048), "webp"), QSize(2048, 2048)},
        {"large.bmp", bitmap(4096, 4096, 24), QSize(4096, 4096)},
        {"large.gif", gif(4096, 4096, {1}), QSize(4096, 4096)},
        {"turned.jpg", withExifOrientation(encode(shaded(4096, 2048), "jpeg"), 6), QSize(2048, 4096)},
        {"segments.jpg", behindEmptySegments(24000), QSize(20, 40), false},
    };
}

TEST(ViewerWorker, EachKindLoadsWhileTheWindowAnswersAndShowsTheLastPictureMeanwhile) {
    ViewerWindow window;
    Form1& form = window.form();
    window.show("small.bmp", bitmap(30, 20, 24));
    const std::vector<Large> cases = largeOfEachKind();
    for (const Large& c : cases) {
        window.put(c.name, c.bytes);
    }
    for (const Large& c : cases) {
        SCOPED_TRACE(c.name);
        window.click(QStringLiteral("small.bmp"));
        ASSERT_EQ(form.Picture4->innerSize(), QSize(30, 20));

        int ticks = 0;
        QTimer timer;
        timer.setInterval(1);
        QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        timer.start();
        window.startClick(QString::fromUtf8(c.name));
        // The click has returned with the last picture still in place.
        EXPECT_TRUE(form.viewer().loading());
        EXPECT_EQ(form.Picture4->innerSize(), QSize(30, 20));
        EXPECT_EQ(form.Picture4->picture().size(), QSize(30, 20));
        window.waitForPicture();
        timer.stop();
        if (c.slow) {
            EXPECT_GT(ticks, 0) << "the window's timer never ran while the picture loaded";
        }
        EXPECT_EQ(window.message().toStdString(), "");
        EXPECT_EQ(form.Picture4->picture().size(), c.shown);
        EXPECT_EQ(form.Picture4->innerSize(), c.shown);
    }
}

TEST(ViewerWorker, ANewerClickTakesTheOlderOnesPlace) {
    ViewerWindow window;
    Form1& form = window.form();
    window.put("large.png", encode(shaded(4096, 4096), "png"));
    window.put("broken.jpg", QByteArray("not a picture"));
    window.put("small.gif", gif(12, 8, {1}));
    QSignalSpy finished(&form.viewer(), &PictureViewer::loadFinished);

    // The large picture's load is overtaken twice; only the last click's picture arrives, and
    // the broken file's message never shows.
    window.startClick(QStringLiteral("large.png"));
    window.startClick(QStringLiteral("broken.jpg"));
    window.startClick(QStringLiteral("small.gif"));
    window.waitForPicture();
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(form.Picture4->picture().size(), QSize(12, 8));
    EXPECT_EQ(window.message().toStdString(), "");

    // Nothing of the overtaken loads comes later.
    QTest::qWait(300);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(form.Picture4->picture().size(), QSize(12, 8));
}

TEST(ViewerWorker, ARaisedFlagStopsEveryDecoder) {
    TempFolder folder;
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"a.jpg", encode(shaded(256, 256), "jpeg")},
        {"a-progressive.jpg", encode(shaded(256, 256), "jpeg", true)},
        {"a.bmp", bitmap(256, 256, 24)},
        {"a.gif", gif(256, 256, {1})},
        {"a.png", encode(shaded(256, 256), "png")},
        {"a.tif", encode(shaded(256, 256), "tiff")},
        {"a.webp", encode(shaded(256, 256), "webp")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.file(c.name);
        writeFile(path, c.bytes);
        CancelFlag raised{true};
        EXPECT_EQ(loadPicture(QString::fromStdString(path), {}, {-1, &raised}).failure,
                  LoadFailure::Cancelled);
        CancelFlag lowered{false};
        EXPECT_EQ(loadPicture(QString::fromStdString(path), {}, {-1, &lowered}).failure, LoadFailure::None);
    }
}

// The bytes this thread has read from files so far.
std::int64_t bytesReadByThisThread() {
    std::ifstream io("/proc/thread-self/io");
    std::string key;
    std::int64_t value = 0;
    while (io >> key >> value) {
        if (key == "rchar:") {
            return value;
        }
    }
    return -1;
}

// A WebP of 320 × 240 followed by one chunk of unknown kind whose bytes are a hole.
void writeSparseWebp(const std::string& path, std::int64_t holeBytes) {
    const QByteArray webp = encode(twoColourPicture(320, 240, Qt::red, Qt::blue), "webp");
    const std::int64_t total = webp.size() + 8 + holeBytes;
    QByteArray bytes = webp;
    const std::uint32_t riffSize = std::uint32_t(std::min<std::int64_t>(total - 8, 0xFFFFFFFFll));
    for (int i = 0; i < 4; ++i) {
        bytes[4 + i] = char((riffSize >> (8 * i)) & 0xFF);
    }
    QByteArray chunk("ZZZZ");
    putLittle(chunk, std::uint32_t(std::min<std::int64_t>(holeBytes, 0xFFFFFFFFll)), 4);
    bytes += chunk;
    writeFile(path, bytes);
    ASSERT_EQ(::truncate(path.c_str(), off_t(total)), 0);
}

TEST(ViewerWorker, AFileFarLargerThanItsPictureIsRefusedWithoutBeingRead) {
    ViewerWindow window;
    const struct {
        const char* name;
        std::int64_t hole;
    } cases[] = {
        {"hole.webp", std::int64_t(3) << 30},
        {"holiday.jpg", std::int64_t(16) << 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = window.folder().file(c.name);
        writeSparseWebp(path, c.hole);
        const std::int64_t before = bytesReadByThisThread();
        const LoadedPicture loaded = loadPicture(QString::fromStdString(path));
        EXPECT_EQ(loaded.failure, LoadFailure::FileTooLarge);
        EXPECT_LT(bytesReadByThisThread() - before, 1 << 20);

        window.form().File2->setPath(window.folder().qpath());
        window.click(QString::fromUtf8(c.name));
        EXPECT_EQ(window.message().toStdString(),
                  "画像を表示できません: \u2068" + path +
                      "\u2069（ファイルが画像の大きさに比べて大きすぎるため、読み込みませんでした）");
        std::filesystem::remove(path);
    }
}

// The allocation limit lowered for one test, so that pictures of a few megabytes reach it.
struct LoweredLimit {
    int before = QImageReader::allocationLimit();
    explicit LoweredLimit(int megabytes) { QImageReader::setAllocationLimit(megabytes); }
    ~LoweredLimit() { QImageReader::setAllocationLimit(before); }
};

TEST(ViewerWorker, TheShownPictureCountsAgainstTheBudgetAndGivesWayToOneThatFitsAlone) {
    const LoweredLimit limit(64);
    ViewerWindow window;
    Form1& form = window.form();
    // 36 MB each at four bytes a pixel: either fits the 64 MiB alone, not both at once.
    window.show("first.bmp", bitmap(3000, 3000, 24));
    ASSERT_EQ(form.Picture4->picture().size(), QSize(3000, 3000));
    window.show("second.jpg", encode(shaded(3000, 3000), "jpeg"));
    EXPECT_EQ(window.message().toStdString(), "");
    EXPECT_EQ(form.Picture4->picture().size(), QSize(3000, 3000));
    EXPECT_EQ(form.Picture4->picture().format(), QImage::Format_RGB888);

    // One that does not fit alone is refused with its size.
    window.show("third.bmp", bitmap(4200, 4200, 24));
    EXPECT_EQ(window.message().toStdString(), "画像を表示できません: \u2068" +
                                                  window.folder().file("third.bmp") +
                                                  "\u2069（画像が大きすぎます: 4200 × 4200 ピクセル）");
    EXPECT_TRUE(form.Picture4->picture().isNull());
}

// The address space this process has mapped, in bytes.
std::int64_t mappedBytes() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmSize:") {
            std::int64_t kilobytes = 0;
            status >> kilobytes;
            return kilobytes * 1024;
        }
        status.ignore(1 << 16, '\n');
    }
    return -1;
}

// The child's side of loadUnderMemoryCap: it loads a small picture of the same kind first, so
// that every reader's library is in, then caps its address space a few megabytes above what it
// has mapped and loads the named file. Its exit status is what the load says.
TEST(ViewerMemoryCapChild, LoadsTheNamedFileUnderTheCap) {
    const QByteArray path = qgetenv("VELMIRA_CAPPED_LOAD");
    if (path.isEmpty()) {
        GTEST_SKIP() << "run by loadUnderMemoryCap only";
    }
    const QByteArray small = qgetenv("VELMIRA_CAPPED_SMALL");
    loadPicture(QString::fromUtf8(small));
    const rlim_t cap = rlim_t(mappedBytes() + (8 << 20));
    const rlimit limit{cap, cap};
    ::setrlimit(RLIMIT_AS, &limit);
    ::_exit(int(loadPicture(QString::fromUtf8(path)).failure));
}

// Loads the file in a child process of this test program whose address space may grow by only
// a few megabytes, and gives what the load says.
LoadFailure loadUnderMemoryCap(const std::string& path, const std::string& small) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::setenv("VELMIRA_CAPPED_LOAD", path.c_str(), 1);
        ::setenv("VELMIRA_CAPPED_SMALL", small.c_str(), 1);
        ::execl("/proc/self/exe", "velmira_widgets_tests", "--gtest_filter=ViewerMemoryCapChild.*", nullptr);
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? LoadFailure(WEXITSTATUS(status)) : LoadFailure::None;
}

TEST(ViewerWorker, APictureTheSystemHasNoMemoryForSaysSoWhateverItsKind) {
    if (kSanitized) {
        GTEST_SKIP() << "a sanitizer's allocator reserves more address space than the cap leaves";
    }
    TempFolder folder;
    const QImage picture = shaded(4096, 4096);
    const QImage small = shaded(16, 16);
    const struct {
        const char* name;
        QByteArray bytes;
        QByteArray small;
    } cases[] = {
        {"grey.png", encode(picture.convertToFormat(QImage::Format_Grayscale8), "png"),
         encode(small.convertToFormat(QImage::Format_Grayscale8), "png")},
        {"grey16.png", encode(picture.convertToFormat(QImage::Format_Grayscale16), "png"),
         encode(small.convertToFormat(QImage::Format_Grayscale16), "png")},
        {"colour.png", encode(picture, "png"), encode(small, "png")},
        {"colour.tif", encode(picture, "tiff"), encode(small, "tiff")},
        {"colour.webp", encode(shaded(2048, 2048), "webp"), encode(small, "webp")},
        {"colour.jpg", encode(picture, "jpeg"), encode(small, "jpeg")},
        {"colour.bmp", bitmap(4096, 4096, 24), bitmap(16, 16, 24)},
        {"colour.gif", gif(4096, 4096, {1}), gif(16, 16, {1})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.file(c.name);
        const std::string smallPath = folder.file(std::string("small-") + c.name);
        writeFile(path, c.bytes);
        writeFile(smallPath, c.small);
        ASSERT_EQ(loadPicture(QString::fromStdString(path)).failure, LoadFailure::None);
        EXPECT_EQ(loadUnderMemoryCap(path, smallPath), LoadFailure::OutOfMemory);
    }
    LoadedPicture outOfMemory;
    outOfMemory.failure = LoadFailure::OutOfMemory;
    EXPECT_EQ(failureReason(outOfMemory).toStdString(), "メモリが足りません");
}

}  // namespace
}  // namespace velmira::test
