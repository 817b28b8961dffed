// Showing a 6000 x 4000 JPEG (baseline and progressive) through the picture click, against
// djpeg decoding the same file to PPM in the same run.
//
// The same program measures memory for /usr/bin/time -v:
//   viewer_bench --make-pictures=DIR     writes ten 6000 x 4000 JPEGs into DIR
//   viewer_bench --open=DIR --count=N    opens the window and clicks the first N of them
// (N = 0 gives the idle window).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "app/Form1.h"
#include "controls/FileList.h"
#include "controls/PictureBox.h"

extern char** environ;

namespace {

using namespace velmira;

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

struct Fixtures {
    QTemporaryDir folder;
    Fixtures() {
        const QImage picture = photographLike(6000, 4000, 1);
        writeJpeg(picture, folder.filePath(QStringLiteral("baseline.jpg")), false);
        writeJpeg(picture, folder.filePath(QStringLiteral("progressive.jpg")), true);
        writeJpeg(photographLike(64, 48, 2), folder.filePath(QStringLiteral("small.jpg")), false);
    }
};

Fixtures& fixtures() {
    static Fixtures made;
    return made;
}

const char* kNames[] = {"baseline.jpg", "progressive.jpg"};

// The window with its viewer in sight, its picture pane on the fixtures' folder.
struct ShownWindow {
    Form1 form{AudioOutput::Silent};
    explicit ShownWindow(const QString& folder) {
        form.resize(1400, 900);
        form.show();
        form.Picture3->show();
        form.File2->setPath(folder);
    }
    void click(const QString& name) {
        for (int i = 0; i < form.File2->count(); ++i) {
            if (form.File2->fileName(i) == name) {
                form.File2->setSelectedIndex(i);
            }
        }
        form.File2_Click();
        form.Picture3->repaint();
    }
};

// The same picture again and again: like a folder of one camera's photographs, each the
// size of the last, whose memory the next one reuses.
void pictureClick(benchmark::State& state) {
    const QString folder = fixtures().folder.path();
    const QString name = QString::fromLatin1(kNames[state.range(0)]);
    QDir::setCurrent(folder);
    ShownWindow window(folder);
    for (auto _ : state) {
        window.click(name);
    }
    if (window.form.Picture4->picture().size() != QSize(6000, 4000)) {
        state.SkipWithError("the picture did not show");
    }
    state.SetLabel(kNames[state.range(0)]);
}
BENCHMARK(pictureClick)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A small picture between two large ones, so that each large one takes fresh memory.
void pictureClickAfterSmall(benchmark::State& state) {
    const QString folder = fixtures().folder.path();
    const QString name = QString::fromLatin1(kNames[state.range(0)]);
    QDir::setCurrent(folder);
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
BENCHMARK(djpeg)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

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

int openAndClick(const QString& folder, int count) {
    QDir::setCurrent(folder);
    Form1 form(AudioOutput::Silent);
    form.resize(1400, 900);
    form.show();
    form.Picture3->show();
    form.File2->setPath(folder);
    QApplication::processEvents();
    for (int i = 0; i < count && i < form.File2->count(); ++i) {
        form.File2->setSelectedIndex(i);
        form.File2_Click();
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
    if (const QString folder = optionValue(argc, argv, "--open"); !folder.isEmpty()) {
        return openAndClick(folder, optionValue(argc, argv, "--count").toInt());
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
