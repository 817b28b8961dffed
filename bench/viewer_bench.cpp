// Showing a 6000 x 4000 picture through the picture click, against its yardstick in the same
// run: djpeg decoding the same JPEG (baseline, progressive, CMYK) to PPM, a plain read of a
// bitmap's rows into a reused 32-bit buffer, giflib decoding a GIF into a reused buffer. And
// the click on each hostile input, which must come back at once with its refusal.
//
// The same program measures memory for /usr/bin/time -v:
//   viewer_bench --make-pictures=DIR     writes ten 6000 x 4000 JPEGs into DIR
//   viewer_bench --open=DIR --count=N    opens the window and clicks the first N of them
// (N = 0 gives the idle window)
//   viewer_bench --make-figures=DIR      writes the benchmark's pictures and hostile inputs
//   viewer_bench --click=FILE            opens the window and clicks that one file, and says
//                                        how long the window's timer went without a tick
//   viewer_bench --click=FILE --then=FILE2   clicks FILE2 300 ms after FILE (same folder)
//   viewer_bench --make-large=DIR        writes each kind at its largest allowed size, and
//                                        the hostile files of the memory figures
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <gif_lib.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "app/Form1.h"
#include "controls/FileList.h"
#include "controls/PictureBox.h"
#include "tests/support/Files.h"
#include "tests/widgets/viewer_fixtures.h"
#include "tests/widgets/viewer_jpeg_fixtures.h"
#include "viewer/PictureLoader.h"
#include "viewer/PictureViewer.h"

extern char** environ;

namespace {

using namespace velmira;

// The click returns at once; the picture arrives from the viewer's worker thread.
void clickAndWait(Form1& form) {
    form.File2_Click();
    while (form.viewer().loading()) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
}

// Smooth shading with grain, so that the file holds about as much detail as a photograph
// (about 10 MB at quality 90).
QImage photographLike(int width, int height, unsigned seed) {
    QImage picture(width, height, QImage::Format_RGB32);
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int grain = int(random() % 48) - 24;
            const int red = int(128 + 100 * std::sin(x * 0.003 + y * 0.001 + seed)) + grain;
            const int green = int(128 + 100 * std::sin(y * 0.004 + seed)) + grain;
            const int blue = (x ^ y) & 0xFF;
            line[x] = qRgb(std::clamp(red, 0, 255), std::clamp(green, 0, 255), blue);
        }
    }
    return picture;
}

bool writeJpeg(const QImage& picture, const QString& path, bool progressive) {
    QImageWriter writer(path, "jpeg");
    writer.setQuality(90);
    writer.setProgressiveScanWrite(progressive);
    return writer.write(picture);
}

// Adobe's inverted inks that give the picture's colours back: no black, and the other three
// inks stored as the colour's own channels.
QByteArray cmykJpeg(const QImage& picture) {
    return velmira::test::inkJpeg(
        picture.width(), picture.height(),
        [&picture](int x, int y) {
            const QRgb colour = reinterpret_cast<const QRgb*>(picture.constScanLine(y))[x];
            return velmira::test::Inks{std::uint8_t(qRed(colour)), std::uint8_t(qGreen(colour)),
                                       std::uint8_t(qBlue(colour)), 255};
        },
        velmira::test::InkModel::Cmyk, velmira::test::AdobeMarker::Written);
}

// 256 colours of 3, 3 and 2 bits, through giflib's own writer.
bool writeGif(const QImage& picture, const QString& path) {
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path.toLocal8Bit().constData(), false, &error);
    if (!gif) {
        return false;
    }
    std::vector<GifColorType> colours(256);
    for (int i = 0; i < 256; ++i) {
        colours[std::size_t(i)] = {GifByteType((i >> 5) * 255 / 7), GifByteType(((i >> 2) & 7) * 255 / 7),
                                   GifByteType((i & 3) * 255 / 3)};
    }
    ColorMapObject* map = GifMakeMapObject(256, colours.data());
    bool written = EGifPutScreenDesc(gif, picture.width(), picture.height(), 8, 0, map) == GIF_OK &&
                   EGifPutImageDesc(gif, 0, 0, picture.width(), picture.height(), false, nullptr) == GIF_OK;
    std::vector<GifPixelType> line(static_cast<std::size_t>(picture.width()));
    for (int y = 0; written && y < picture.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            line[std::size_t(x)] =
                GifPixelType((qRed(row[x]) >> 5) << 5 | (qGreen(row[x]) >> 5) << 2 | (qBlue(row[x]) >> 6));
        }
        written = EGifPutLine(gif, line.data(), picture.width()) == GIF_OK;
    }
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return written;
}

// The pictures of the figures, and the hostile inputs, which each click must refuse at once.
const char* kNames[] = {"baseline.jpg", "progressive.jpg", "cmyk.jpg", "picture.bmp", "picture.gif"};
const char* kHostile[] = {"empty-scans-13000.jpg",    "cmyk-16000-progressive.jpg",
                          "cmyk-16000-880-scans.jpg", "cmyk-4000-30000-scans.jpg",
                          "square-20000.mng",         "long-2147483647.png"};

bool makeFigures(const QString& folder) {
    const QDir into(folder);
    const QImage picture = photographLike(6000, 4000, 1);
    bool made = writeJpeg(picture, into.filePath(QStringLiteral("baseline.jpg")), false) &&
                writeJpeg(picture, into.filePath(QStringLiteral("progressive.jpg")), true) &&
                velmira::test::writeFile(into.filePath(QStringLiteral("cmyk.jpg")).toStdString(),
                                         cmykJpeg(picture)) &&
                picture.save(into.filePath(QStringLiteral("picture.bmp")), "bmp") &&
                writeGif(picture, into.filePath(QStringLiteral("picture.gif"))) &&
                writeJpeg(photographLike(64, 48, 2), into.filePath(QStringLiteral("small.jpg")), false);
    const QByteArray hostile[] = {
        velmira::test::emptyScansJpeg(13000, 13000, 499),
        velmira::test::manyScansInkJpeg(16000, 16000, 10),
        velmira::test::manyScansInkJpeg(16000, 16000, 880),
        velmira::test::manyScansInkJpeg(4000, 4000, 30000),
        velmira::test::pngFamilyHeader("\x8aMNG\r\n\x1a\n", "MHDR", 20000, 20000),
        velmira::test::pngFamilyHeader("\x89PNG\r\n\x1a\n", "IHDR", 2147483647u, 1),
    };
    for (std::size_t i = 0; i < std::size(kHostile); ++i) {
        made = made && velmira::test::writeFile(into.filePath(QString::fromLatin1(kHostile[i])).toStdString(),
                                                hostile[i]);
    }
    return made;
}

struct Fixtures {
    QTemporaryDir folder;
    Fixtures() {
        if (!makeFigures(folder.path())) {
            std::fprintf(stderr, "cannot write the pictures into %s\n", qPrintable(folder.path()));
        }
    }
};

Fixtures& fixtures() {
    static Fixtures made;
    return made;
}

// The window with its viewer in sight, its picture pane on the fixtures' folder.
struct ShownWindow {
    Form1 form{AudioOutput::Silent};
    explicit ShownWindow(const QString& folder) {
        form.resize(1400, 900);
        form.show();
        form.Picture3->show();
        form.Picture4->show();
        form.File2->setPattern(QStringLiteral("*"));
        form.File2->setPath(folder);
        // The window is on the screen before the first click, so that each click paints.
        QApplication::processEvents();
    }
    void click(const QString& name) {
        for (int i = 0; i < form.File2->count(); ++i) {
            if (form.File2->fileName(i) == name) {
                form.File2->setSelectedIndex(i);
            }
        }
        clickAndWait(form);
        form.Picture3->repaint();
    }
};

// The same picture again and again: like a folder of one camera's photographs, each the
// size of the last, whose memory the next one reuses.
void pictureClick(benchmark::State& state) {
    const QString folder = fixtures().folder.path();
    const QString name = QString::fromLatin1(kNames[state.range(0)]);
    const velmira::test::CurrentFolder here(folder);
    ShownWindow window(folder);
    for (auto _ : state) {
        window.click(name);
    }
    if (window.form.Picture4->picture().size() != QSize(6000, 4000)) {
        state.SkipWithError("the picture did not show");
    }
    state.SetLabel(kNames[state.range(0)]);
}
BENCHMARK(pictureClick)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->UseRealTime();

// A small picture between two large ones, so that each large one takes fresh memory.
void pictureClickAfterSmall(benchmark::State& state) {
    const QString folder = fixtures().folder.path();
    const QString name = QString::fromLatin1(kNames[state.range(0)]);
    const velmira::test::CurrentFolder here(folder);
    ShownWindow window(folder);
    for (auto _ : state) {
        window.click(QStringLiteral("small.jpg"));
        window.click(name);
    }
    if (window.form.Picture4->picture().size() != QSize(6000, 4000)) {
        state.SkipWithError("the picture did not show");
    }
    state.SetLabel(kNames[state.range(0)]);
}
BENCHMARK(pictureClickAfterSmall)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void djpeg(benchmark::State& state) {
    const std::string file =
        fixtures().folder.filePath(QString::fromLatin1(kNames[state.range(0)])).toStdString();
    char program[] = "djpeg";
    char option[] = "-outfile";
    char output[] = "/dev/null";
    std::string input = file;
    char* arguments[] = {program, option, output, input.data(), nullptr};
    for (auto _ : state) {
        pid_t child = 0;
        if (posix_spawnp(&child, "djpeg", nullptr, nullptr, arguments, environ) != 0) {
            state.SkipWithError("djpeg is not installed (libjpeg-turbo-progs)");
            break;
        }
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("djpeg failed");
            break;
        }
    }
    state.SetLabel(kNames[state.range(0)]);
}
BENCHMARK(djpeg)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The decode alone, as the viewer's worker runs it, into fresh memory each time (the picture
// on the screen is not given up for a new one) or into the last picture's: its CPU time is
// the yardstick's, djpeg's, as /usr/bin/time gives it.
void loadOnly(benchmark::State& state) {
    const QString file = fixtures().folder.filePath(QString::fromLatin1(kNames[state.range(0)]));
    const bool recycle = state.range(1) != 0;
    QImage last;
    for (auto _ : state) {
        LoadedPicture loaded = loadPicture(file, recycle ? std::move(last) : QImage());
        if (loaded.failure != LoadFailure::None) {
            state.SkipWithError("the picture did not load");
            break;
        }
        last = std::move(loaded.picture);
    }
    state.SetLabel(std::string(kNames[state.range(0)]) + (recycle ? ", recycled" : ", fresh"));
}
BENCHMARK(loadOnly)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

// The yardstick of the bitmap: its rows read in large pieces and widened into a 32-bit
// buffer that is kept from one round to the next.
void plainBitmapRows(benchmark::State& state) {
    const QByteArray path = fixtures().folder.filePath(QStringLiteral("picture.bmp")).toLocal8Bit();
    std::vector<std::uint32_t> pixels;
    std::vector<unsigned char> chunk;
    for (auto _ : state) {
        const int file = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        unsigned char header[54];
        if (file < 0 || ::pread(file, header, sizeof header, 0) != ssize_t(sizeof header)) {
            state.SkipWithError("cannot read picture.bmp");
            break;
        }
        const auto little = [&header](int at) {
            return std::uint32_t(header[at]) | std::uint32_t(header[at + 1]) << 8 |
                   std::uint32_t(header[at + 2]) << 16 | std::uint32_t(header[at + 3]) << 24;
        };
        const int width = int(little(18));
        const int height = int(little(22));
        const off_t offset = off_t(little(10));
        const std::size_t stride = (std::size_t(width) * 3 + 3) / 4 * 4;
        pixels.resize(std::size_t(width) * std::size_t(height));
        const int rowsPerRead = int(std::max<std::size_t>(1, std::size_t(2) * 1024 * 1024 / stride));
        chunk.resize(stride * std::size_t(rowsPerRead));
        for (int first = 0; first < height; first += rowsPerRead) {
            const int count = std::min(rowsPerRead, height - first);
            if (::pread(file, chunk.data(), stride * std::size_t(count), offset + off_t(stride) * first) <=
                0) {
                state.SkipWithError("short read");
                break;
            }
            for (int row = 0; row < count; ++row) {
                const unsigned char* source = chunk.data() + stride * std::size_t(row);
                std::uint32_t* target =
                    pixels.data() + std::size_t(width) * std::size_t(height - 1 - first - row);
                for (int x = 0; x < width; ++x, source += 3) {
                    target[x] = 0xFF000000u | std::uint32_t(source[2]) << 16 | std::uint32_t(source[1]) << 8 |
                                source[0];
                }
            }
        }
        ::close(file);
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(plainBitmapRows)->Unit(benchmark::kMillisecond)->UseRealTime();

// The yardstick of the GIF: giflib's rows mapped through the colour table into a 32-bit buffer
// kept from one round to the next.
void giflibRows(benchmark::State& state) {
    const QByteArray path = fixtures().folder.filePath(QStringLiteral("picture.gif")).toLocal8Bit();
    std::vector<std::uint32_t> pixels;
    std::vector<GifPixelType> line;
    for (auto _ : state) {
        int error = 0;
        GifFileType* gif = DGifOpenFileName(path.constData(), &error);
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        while (gif && DGifGetRecordType(gif, &record) == GIF_OK && record != IMAGE_DESC_RECORD_TYPE) {
        }
        if (!gif || record != IMAGE_DESC_RECORD_TYPE || DGifGetImageDesc(gif) != GIF_OK) {
            state.SkipWithError("cannot read picture.gif");
            break;
        }
        const int width = gif->Image.Width;
        const int height = gif->Image.Height;
        std::uint32_t palette[256] = {};
        const ColorMapObject* map = gif->SColorMap;
        for (int i = 0; i < map->ColorCount; ++i) {
            palette[i] = qRgb(map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue);
        }
        pixels.resize(std::size_t(width) * std::size_t(height));
        line.resize(std::size_t(width));
        for (int y = 0; y < height; ++y) {
            DGifGetLine(gif, line.data(), width);
            std::uint32_t* target = pixels.data() + std::size_t(width) * std::size_t(y);
            for (int x = 0; x < width; ++x) {
                target[x] = palette[line[std::size_t(x)]];
            }
        }
        DGifCloseFile(gif, &error);
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(giflibRows)->Unit(benchmark::kMillisecond)->UseRealTime();

// How long each hostile input holds the window: the click, its refusal and the repaint.
void hostileClick(benchmark::State& state) {
    const QString folder = fixtures().folder.path();
    const QString name = QString::fromLatin1(kHostile[state.range(0)]);
    const velmira::test::CurrentFolder here(folder);
    ShownWindow window(folder);
    for (auto _ : state) {
        window.click(name);
    }
    if (!window.form.Picture4->picture().isNull()) {
        state.SkipWithError("the hostile input was shown");
    }
    state.SetLabel(kHostile[state.range(0)]);
}
BENCHMARK(hostileClick)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->UseRealTime();

// Bands of a few shades: large, yet quick to write and small on disk where the format packs.
QImage bands(int width, int height, QImage::Format format) {
    QImage picture(width, height, format);
    picture.fill(Qt::black);
    QPainter painter(&picture);
    for (int i = 0; i < 8; ++i) {
        painter.fillRect(0, height * i / 8, width, height / 8, QColor::fromHsv(i * 45, 200, 60 + i * 24));
    }
    return picture;
}

bool writeWith(const QImage& picture, const QString& path, const char* format, int compression = -1) {
    QImageWriter writer(path, format);
    if (compression >= 0) {
        writer.setCompression(compression);
    }
    return writer.write(picture);
}

// A small JPEG behind segments of APP1 that say nothing, each as long as a segment can be.
bool writeSegmentFlood(const QString& path, int segments) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    const QByteArray jpeg = velmira::test::encode(photographLike(64, 48, 3), "jpeg");
    QByteArray segment("\xFF\xE1\xFF\xFF", 4);
    segment.append(QByteArray(0xFFFF - 2, '\0'));
    file.write(jpeg.left(2));
    for (int i = 0; i < segments; ++i) {
        file.write(segment);
    }
    return file.write(jpeg.mid(2)) > 0;
}

// A WebP of 320 x 240 followed by one chunk of unknown kind whose bytes are a hole.
bool writeSparseWebp(const QString& path, std::int64_t hole) {
    QByteArray bytes = velmira::test::encode(photographLike(320, 240, 4), "webp");
    const std::int64_t total = bytes.size() + 8 + hole;
    const auto little = [](QByteArray& into, qsizetype at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            into[at + i] = char((value >> (8 * i)) & 0xFF);
        }
    };
    little(bytes, 4, std::uint32_t(std::min<std::int64_t>(total - 8, 0xFFFFFFFF)));
    bytes += QByteArray("ZZZZ\0\0\0\0", 8);
    little(bytes, bytes.size() - 4, std::uint32_t(std::min<std::int64_t>(hole, 0xFFFFFFFF)));
    return velmira::test::writeFile(path.toStdString(), bytes) &&
           ::truncate(path.toLocal8Bit().constData(), off_t(total)) == 0;
}

int makeLarge(const QString& folder) {
    QDir().mkpath(folder);
    const QDir into(folder);
    const auto at = [&into](const char* name) { return into.filePath(QString::fromLatin1(name)); };
    constexpr int kSide = 16384;
    bool made = true;
    {
        const QImage picture = bands(kSide, kSide, QImage::Format_RGB32);
        made = made && writeWith(picture, at("rgb-16384.png"), "png", 100);
        made = made && writeWith(picture, at("tiff-16384.jpg"), "tiff", 1);
        made = made && picture.save(at("bmp-16384.bmp"), "bmp");
        made = made && writeGif(picture, at("gif-16384.gif"));
        made = made && velmira::test::writeFile(
                           at("turned-16384.jpg").toStdString(),
                           velmira::test::withExifOrientation(velmira::test::encode(picture, "jpeg"), 6));
    }
    made = made && writeWith(bands(16000, 16000, QImage::Format_RGB32), at("webp-16000.webp"), "webp", 0);
    made =
        made && writeWith(bands(kSide, kSide, QImage::Format_Grayscale8), at("grey-16384.png"), "png", 100);
    made = made && writeWith(bands(kSide, kSide, QImage::Format_Grayscale8), at("grey-16384.pgm"), "pgm");
    made = made &&
           writeWith(bands(kSide, kSide, QImage::Format_Grayscale16), at("grey16-16384.png"), "png", 100);
    made = made && writeSegmentFlood(at("segments-24000.jpg"), 24000);
    made = made && writeSparseWebp(at("holiday.jpg"), std::int64_t(16) << 30);
    return made ? 0 : 1;
}

QString optionValue(int argc, char** argv, const char* name) {
    const std::size_t length = std::strlen(name);
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], name, length) == 0 && argv[i][length] == '=') {
            return QString::fromLocal8Bit(argv[i] + length + 1);
        }
    }
    return {};
}

int makePictures(const QString& folder) {
    QDir().mkpath(folder);
    for (unsigned i = 0; i < 10; ++i) {
        const QString path = QDir(folder).filePath(QStringLiteral("picture%1.jpg").arg(i));
        if (!writeJpeg(photographLike(6000, 4000, i), path, false)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}

// The window opened on the file's folder, and that file clicked once.
// Clicks the first file and, after the given time, the second in the same folder: how long the
// second takes to show, the first's decode cancelled under it.
int clickThenAnother(const QString& first, const QString& second, int afterMs) {
    const QFileInfo info(first);
    const velmira::test::CurrentFolder here(info.absolutePath());
    Form1 form(AudioOutput::Silent);
    form.show();
    form.File2->setPattern(QStringLiteral("*"));
    form.File2->setPath(info.absolutePath());
    QApplication::processEvents();
    const auto select = [&form](const QString& name) {
        for (int i = 0; i < form.File2->count(); ++i) {
            if (form.File2->fileName(i) == name) {
                form.File2->setSelectedIndex(i);
            }
        }
    };
    select(info.fileName());
    form.File2_Click();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < afterMs) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    select(QFileInfo(second).fileName());
    clock.restart();
    clickAndWait(form);
    std::printf("%s after %d ms of %s: showing %dx%d in %lld ms\n", qPrintable(QFileInfo(second).fileName()),
                afterMs, qPrintable(info.fileName()), form.Picture4->picture().width(),
                form.Picture4->picture().height(), static_cast<long long>(clock.elapsed()));
    return 0;
}

int clickOne(const QString& file) {
    const QFileInfo info(file);
    const velmira::test::CurrentFolder here(info.absolutePath());
    Form1 form(AudioOutput::Silent);
    form.resize(1400, 900);
    form.show();
    form.Picture3->show();
    form.Picture4->show();
    form.File2->setPattern(QStringLiteral("*"));
    form.File2->setPath(info.absolutePath());
    QApplication::processEvents();
    for (int i = 0; i < form.File2->count(); ++i) {
        if (form.File2->fileName(i) == info.fileName()) {
            form.File2->setSelectedIndex(i);
        }
    }
    // The window's own timer, as the title animation's: the longest gap between its ticks is
    // how long the window could not answer.
    QElapsedTimer clock;
    clock.start();
    qint64 lastTick = 0;
    qint64 longestGap = 0;
    QTimer ticks;
    ticks.setInterval(1);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longestGap = std::max(longestGap, now - lastTick);
        lastTick = now;
    });
    ticks.start();
    clickAndWait(form);
    const qint64 loaded = clock.elapsed();
    ticks.stop();
    longestGap = std::max(longestGap, loaded - lastTick);
    form.Picture3->repaint();
    QApplication::processEvents();
    const auto* message = form.Picture3->findChild<QLabel*>(QStringLiteral("viewerMessage"));
    std::printf("%s: showing %dx%d %s; loaded in %lld ms, longest window stall %lld ms\n",
                qPrintable(info.fileName()), form.Picture4->picture().width(),
                form.Picture4->picture().height(),
                message && !message->isHidden() ? qPrintable(message->text()) : "",
                static_cast<long long>(loaded), static_cast<long long>(longestGap));
    return 0;
}

int openAndClick(const QString& folder, int count) {
    const velmira::test::CurrentFolder here(folder);
    Form1 form(AudioOutput::Silent);
    form.resize(1400, 900);
    form.show();
    form.Picture3->show();
    form.Picture4->show();
    form.File2->setPath(folder);
    QApplication::processEvents();
    for (int i = 0; i < count && i < form.File2->count(); ++i) {
        form.File2->setSelectedIndex(i);
        clickAndWait(form);
        form.Picture3->repaint();
        QApplication::processEvents();
    }
    std::printf("clicked %d pictures; showing %dx%d\n", std::min(count, form.File2->count()),
                form.Picture4->picture().width(), form.Picture4->picture().height());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    QImageReader::setAllocationLimit(1024);
    if (const QString folder = optionValue(argc, argv, "--make-pictures"); !folder.isEmpty()) {
        return makePictures(folder);
    }
    if (const QString folder = optionValue(argc, argv, "--make-figures"); !folder.isEmpty()) {
        QDir().mkpath(folder);
        return makeFigures(folder) ? 0 : 1;
    }
    if (const QString folder = optionValue(argc, argv, "--make-large"); !folder.isEmpty()) {
        return makeLarge(folder);
    }
    if (const QString file = optionValue(argc, argv, "--click"); !file.isEmpty()) {
        if (const QString then = optionValue(argc, argv, "--then"); !then.isEmpty()) {
            return clickThenAnother(file, then, 300);
        }
        return clickOne(file);
    }
    if (const QString folder = optionValue(argc, argv, "--open"); !folder.isEmpty()) {
        return openAndClick(folder, optionValue(argc, argv, "--count").toInt());
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
