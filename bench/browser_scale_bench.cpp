// The browsers at scale: a folder of 200,000 subfolders, filters on a folder of 1,000,000
// files, and one keystroke in the filter at 100,000 and 1,000,000 files, each beside its floor
// in the same run. The folders are made once (set VELMIRA_BROWSER_FIXTURES to a folder that
// browser_probe make filled, as browser_figures.sh does, to make them only once for many runs).
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/Browser.h"
#include "bench/BigFolders.h"
#include "bench/browser_answers.h"
#include "controls/DriveList.h"
#include "controls/FileList.h"
#include "controls/FilterBox.h"
#include "controls/FolderList.h"

namespace {

using namespace velmira;

using bench::kMediaFilter;
using bench::Pane;

class Fixtures {
public:
    Fixtures() {
        if (const char* given = std::getenv("VELMIRA_BROWSER_FIXTURES")) {
            root_ = given;
        } else {
            std::string pattern = "/tmp/velmira-scale-XXXXXX";
            if (!mkdtemp(pattern.data())) {
                std::perror("mkdtemp");
                std::abort();
            }
            root_ = pattern;
            owned_ = true;
        }
        const std::pair<const char*, std::pair<long, bool>> wanted[] = {{"files100k", {100000, false}},
                                                                        {"files1m", {1000000, false}},
                                                                        {"folders25k", {25000, true}},
                                                                        {"folders200k", {200000, true}}};
        for (const auto& [name, shape] : wanted) {
            if (!std::filesystem::exists(root_ + "/" + name)) {
                bench::makeBigFolder(root_ + "/" + name, shape.first,
                                     shape.second ? bench::Entries::Folders : bench::Entries::Files);
            }
        }
        std::filesystem::create_directories(root_ + "/empty");
    }
    ~Fixtures() {
        if (owned_) {
            std::filesystem::remove_all(root_);
        }
    }
    QString path(const char* name) const { return QString::fromStdString(root_ + "/" + name); }
    std::string bytes(const char* name) const { return root_ + "/" + name; }

private:
    std::string root_;
    bool owned_ = false;
};

const Fixtures& fixtures() {
    static const Fixtures made;
    return made;
}

const char* foldersOf(const benchmark::State& state) {
    return state.range(0) == 0 ? "folders25k" : "folders200k";
}

// Folders: a plain readdir of the subfolders and a sort of their names without regard to case.
void floorReaddirSortFolders(benchmark::State& state) {
    const std::string folder = fixtures().bytes(foldersOf(state));
    size_t count = 0;
    for (auto _ : state) {
        std::vector<std::string> names;
        DIR* dir = opendir(folder.c_str());
        while (const dirent* entry = readdir(dir)) {
            if (entry->d_name[0] != '.' && entry->d_type == DT_DIR) {
                names.emplace_back(entry->d_name);
            }
        }
        closedir(dir);
        std::sort(names.begin(), names.end(), [](const std::string& left, const std::string& right) {
            const int folded = strcasecmp(left.c_str(), right.c_str());
            return folded != 0 ? folded < 0 : left < right;
        });
        count = names.size();
        benchmark::DoNotOptimize(names.data());
    }
    state.counters["listed"] = double(count);
}
BENCHMARK(floorReaddirSortFolders)
    ->ArgName("big")
    ->DenseRange(0, 1)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

// The folder list opens the folder of 25,000 or 200,000 subfolders and is drawn; between two rounds it
// stands on an empty folder, so each round reads the big one afresh.
void folderListOpenAndShow(benchmark::State& state) {
    FolderList folders(nullptr);
    folders.resize(153, 149);
    folders.show();
    const QString big = fixtures().path(foldersOf(state));
    const QString empty = fixtures().path("empty");
    for (auto _ : state) {
        folders.setPath(big);
        bench::waitForAnswers(folders);
        folders.viewport()->repaint();
        state.PauseTiming();
        folders.setPath(empty);
        bench::waitForAnswers(folders);
        state.ResumeTiming();
    }
    folders.setPath(big);
    bench::waitForAnswers(folders);
    state.counters["listed"] = folders.count();
}
BENCHMARK(folderListOpenAndShow)
    ->ArgName("big")
    ->DenseRange(0, 1)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

// Filters on 1,000,000 files. Each round alternates the text with the same text and a ";"
// after it, which lists the same files but is another pattern, so every round matches again.
QString patternOf(int kind) {
    switch (kind) {
        case 0:
            return QStringLiteral("*.wav");
        case 1:
            return QString(10000, QLatin1Char('*'));
        case 2:
            return QStringLiteral("t") + QString(9998, QLatin1Char('*')) + QStringLiteral("v");
        default: {
            QStringList parts{QStringLiteral("*.wav")};
            for (int i = 1; i < 1000; ++i) {
                parts.append(QStringLiteral("*.e%1").arg(i, 3, 10, QLatin1Char('0')));
            }
            return parts.join(QLatin1Char(';'));
        }
    }
}

void filterMillionFiles(benchmark::State& state) {
    FileList files(nullptr);
    files.setPath(fixtures().path("files1m"));
    bench::waitForAnswers(files);
    const QString texts[] = {patternOf(int(state.range(0))),
                             patternOf(int(state.range(0))) + QLatin1Char(';')};
    int turn = 0;
    for (auto _ : state) {
        files.setPattern(texts[turn ^= 1]);
    }
    state.counters["listed"] = files.count();
}
BENCHMARK(filterMillionFiles)
    ->ArgName("wav_stars_tStarsV_thousand")
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

// One keystroke: the floor tests names already folded, held end to end in their sorted order,
// against the six endings of the text.
void floorKeystroke(benchmark::State& state) {
    const std::string folder = fixtures().bytes(state.range(0) == 0 ? "files100k" : "files1m");
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] != '.') {
            std::string name(entry->d_name);
            std::transform(name.begin(), name.end(), name.begin(),
                           [](char c) { return char(std::tolower(c)); });
            names.push_back(std::move(name));
        }
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    std::string folded;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> spans;
    for (const std::string& name : names) {
        spans.emplace_back(std::uint32_t(folded.size()), std::uint32_t(name.size()));
        folded += name;
    }
    names.clear();
    const std::vector<std::string> endings[] = {{".wav", ".avi", ".mpg", ".mov", ".asf", ".mid"},
                                                {".wav", ".avi", ".mpg", ".mov", ".asf", ".mi"}};
    int turn = 0;
    size_t kept = 0;
    for (auto _ : state) {
        std::vector<std::uint32_t> rows;
        rows.reserve(spans.size());
        const std::vector<std::string>& wanted = endings[turn ^= 1];
        for (size_t index = 0; index < spans.size(); ++index) {
            const std::string_view name(folded.data() + spans[index].first, spans[index].second);
            for (const std::string& ending : wanted) {
                if (name.ends_with(ending)) {
                    rows.push_back(std::uint32_t(index));
                    break;
                }
            }
        }
        kept = rows.size();
        benchmark::DoNotOptimize(rows.data());
    }
    state.counters["listed"] = double(kept);
}
BENCHMARK(floorKeystroke)->ArgName("million")->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// One character typed or deleted: the filter-change handler runs the whole folder change, and
// the shown file list is drawn again.
void keystrokeAndRepaint(benchmark::State& state) {
    Pane pane;
    pane.files.resize(169, 193);
    pane.files.show();
    pane.folder.setPath(fixtures().path(state.range(0) == 0 ? "files100k" : "files1m"));
    bench::waitForAnswers(pane.folder, pane.files);
    const QString texts[] = {kMediaFilter, kMediaFilter.chopped(1)};
    int turn = 0;
    for (auto _ : state) {
        pane.filter.setText(texts[turn ^= 1]);
        pane.files.viewport()->repaint();
    }
    state.counters["listed"] = pane.files.count();
}
BENCHMARK(keystrokeAndRepaint)
    ->ArgName("million")
    ->DenseRange(0, 1)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
    // Offscreen unless told otherwise: browser_figures.sh runs it on an X server too, to see the
    // list drawn on a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    fixtures();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
