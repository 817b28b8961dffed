// Whole-process figures for the browsers, timed from outside with hyperfine against
// browser_floor (see browser_figures.sh):
//   browser_probe make FOLDER COUNT files|folders   makes a big folder and settles it
//   browser_probe fill FOLDER PATTERN               fills one file list offscreen and exits
//   browser_probe start                             makes the window in the current folder and exits
//   browser_probe stall                             the same as the program builds it, behind its
//                                                   first paint, and the longest the window thread
//                                                   went without taking an event until the lists
//                                                   were filled
// fill and start print what they listed and the bytes the folder's reading holds.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "app/Form1.h"
#include "base/FileNames.h"
#include "bench/BigFolders.h"
#include "bench/browser_answers.h"
#include "controls/FileList.h"
#include "controls/FolderSnapshot.h"

namespace {

using namespace velmira;

size_t heldBytes(const QString& folder) {
    int error = 0;
    const auto reading = FolderSnapshot::of(folder, error);
    return reading ? reading->files().heldBytes() + reading->folders().heldBytes() : 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 5 && std::strcmp(argv[1], "make") == 0) {
        return bench::makeBigFolder(
                   argv[2], std::atol(argv[3]),
                   std::strcmp(argv[4], "folders") == 0 ? bench::Entries::Folders : bench::Entries::Files)
                   ? 0
                   : 1;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (argc >= 4 && std::strcmp(argv[1], "fill") == 0) {
        FileList files(nullptr);
        files.setPattern(QString::fromLocal8Bit(argv[3]));
        files.setPath(decodeFileName(QByteArray(argv[2])));
        bench::waitForAnswers(files);
        std::printf("%d listed, %zu bytes held\n", files.count(), heldBytes(files.path()));
        return 0;
    }
    if (argc >= 2 && std::strcmp(argv[1], "start") == 0) {
        Form1 form(AudioOutput::Silent);
        form.show();
        QApplication::processEvents();
        bench::waitForAnswers(*form.Dir1, *form.Dir2, *form.File1, *form.File2);
        std::printf("%d + %d listed, %zu bytes held\n", form.File1->count(), form.File2->count(),
                    heldBytes(form.File1->path()));
        return 0;
    }
    if (argc >= 2 && std::strcmp(argv[1], "stall") == 0) {
        QElapsedTimer clock;
        clock.start();
        Form1 form(AudioOutput::Silent, Form1::PanelBuild::AfterFirstPaint);
        form.show();
        qint64 last = clock.elapsed();
        qint64 longest = last;
        QTimer beat;
        QObject::connect(&beat, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            longest = std::max(longest, now - last);
            if (qEnvironmentVariableIsSet("VELMIRA_STALLS") && now - last > 15) {
                std::printf("  %lld ms at %lld ms\n", static_cast<long long>(now - last),
                            static_cast<long long>(now));
            }
            last = now;
        });
        beat.start(5);
        const auto filled = [&] {
            return form.File1 && !form.File1->waiting() && !form.File2->waiting() && !form.Dir1->waiting() &&
                   !form.Dir2->waiting();
        };
        while (!filled()) {
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        std::printf("longest stall %lld ms after the window was made; %d + %d listed after %lld ms\n",
                    static_cast<long long>(longest), form.File1->count(), form.File2->count(),
                    static_cast<long long>(clock.elapsed()));
        return 0;
    }
    std::fprintf(stderr,
                 "usage: browser_probe make FOLDER COUNT files|folders | fill FOLDER PATTERN | start\n");
    return 2;
}
