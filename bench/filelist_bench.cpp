// A folder of 100,000 files: filling the file list with the media pattern beside a readdir +
// fnmatch loop over the same folder, one refilter, and the handlers' whole runs for opening the
// folder and for one keystroke in the filter box. The loop here runs inside a QApplication,
// whose UTF-8 locale slows fnmatch: the floor for the fill figure is browser_floor, a plain C
// process of its own, timed from outside by browser_figures.sh.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/Browser.h"
#include "bench/BigFolders.h"
#include "bench/browser_answers.h"
#include "controls/DriveList.h"
#include "controls/FileList.h"
#include "controls/FilterBox.h"
#include "controls/FolderList.h"

namespace {

using namespace velmira;

constexpr int kFiles = 100000;
const char* const kMediaPatterns[] = {"*.wav", "*.avi", "*.mpg", "*.mov", "*.asf", "*.mid"};
using bench::kMediaFilter;
using bench::Pane;

// Two folders of kFiles empty files each, six kinds of ten media; made once, removed at exit.
class BigFolders {
public:
    BigFolders() {
        std::string pattern = "/tmp/velmira-bench-XXXXXX";
        if (!mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        root_ = pattern;
        const char* kinds[] = {"wav", "avi", "mpg", "MOV", "asf", "mid", "jpg", "txt", "bmp", "gif"};
        for (const std::string& folder : {first(), second()}) {
            std::filesystem::create_directory(folder);
            char name[64];
            for (int i = 0; i < kFiles; ++i) {
                std::snprintf(name, sizeof name, "/clip %06d.%s", (i * 7919) % kFiles, kinds[i % 10]);
                std::fclose(std::fopen((folder + name).c_str(), "w"));
            }
            // A folder that has settled, as one the user browses to would have.
            const timespec hourAgo[2] = {{std::time(nullptr) - 3600, 0}, {std::time(nullptr) - 3600, 0}};
            utimensat(AT_FDCWD, folder.c_str(), hourAgo, 0);
        }
    }
    ~BigFolders() { std::filesystem::remove_all(root_); }
    std::string first() const { return root_ + "/first"; }
    std::string second() const { return root_ + "/second"; }

private:
    std::string root_;
};

const BigFolders& folders() {
    static const BigFolders made;
    return made;
}

void readdirFnmatchLoop(benchmark::State& state) {
    const std::string folder = folders().first();
    for (auto _ : state) {
        int matches = 0;
        DIR* dir = opendir(folder.c_str());
        while (const dirent* entry = readdir(dir)) {
            for (const char* pattern : kMediaPatterns) {
                if (fnmatch(pattern, entry->d_name, FNM_CASEFOLD) == 0) {
                    ++matches;
                    break;
                }
            }
        }
        closedir(dir);
        benchmark::DoNotOptimize(matches);
    }
}
BENCHMARK(readdirFnmatchLoop)->Unit(benchmark::kMillisecond);

// A new list each time, so the folder is read, sorted and filtered in full.
void fileListFill(benchmark::State& state) {
    const QString folder = QString::fromStdString(folders().first());
    int count = 0;
    for (auto _ : state) {
        FileList files(nullptr);
        files.setPattern(kMediaFilter);
        files.setPath(folder);
        bench::waitForAnswers(files);
        count = files.count();
    }
    state.counters["listed"] = count;
}
BENCHMARK(fileListFill)->Unit(benchmark::kMillisecond);

void fileListRefilter(benchmark::State& state) {
    FileList files(nullptr);
    files.setPath(QString::fromStdString(folders().first()));
    bench::waitForAnswers(files);
    const QString patterns[] = {kMediaFilter, QStringLiteral("*.wav;*.avi;*.mpg;*.mov;*.asf;*.mi")};
    int turn = 0;
    for (auto _ : state) {
        files.setPattern(patterns[turn ^= 1]);
    }
    state.counters["listed"] = files.count();
}
BENCHMARK(fileListRefilter)->Unit(benchmark::kMillisecond);

// The user opens the other big folder: the folder list reads it, and the folder-change handler
// writes the file list's path, then its pattern.
void openFolderHandler(benchmark::State& state) {
    Pane pane;
    const QString paths[] = {QString::fromStdString(folders().first()),
                             QString::fromStdString(folders().second())};
    int turn = 0;
    for (auto _ : state) {
        pane.folder.setPath(paths[turn ^= 1]);
        bench::waitForAnswers(pane.folder, pane.files);
    }
    state.counters["listed"] = pane.files.count();
}
BENCHMARK(openFolderHandler)->Unit(benchmark::kMillisecond);

// One character typed or deleted: the filter-change handler runs the whole folder change.
void keystrokeHandler(benchmark::State& state) {
    Pane pane;
    pane.folder.setPath(QString::fromStdString(folders().first()));
    bench::waitForAnswers(pane.folder, pane.files);
    const QString texts[] = {kMediaFilter, kMediaFilter.chopped(1)};
    int turn = 0;
    for (auto _ : state) {
        pane.filter.setText(texts[turn ^= 1]);
    }
    state.counters["listed"] = pane.files.count();
}
BENCHMARK(keystrokeHandler)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    folders();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
