#pragma once

// What the browser benchmarks share: big folders named as a camera or a recorder names its
// files, and one browser pane wired as the window wires it.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QObject>
#include <QString>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>

#include "app/Browser.h"
#include "controls/DriveList.h"
#include "controls/FileList.h"
#include "controls/FilterBox.h"
#include "controls/FolderList.h"

namespace velmira::bench {

inline const QString kMediaFilter = QStringLiteral("*.wav;*.avi;*.mpg;*.mov;*.asf;*.mid");

enum class Entries { Files, Folders };

// COUNT entries with a long shared start, numbers in a scrambled order and ten kinds; the
// folder is left settled, as one the user browses to would be. False when it cannot be made.
inline bool makeBigFolder(const std::string& folder, long count, Entries entries) {
    const char* kinds[] = {"wav", "avi", "mpg", "MOV", "asf", "mid", "jpg", "txt", "bmp", "gif"};
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    char name[128];
    for (long i = 0; i < count; ++i) {
        const long number = (i * 7919) % count;
        if (entries == Entries::Folders) {
            std::snprintf(name, sizeof name, "%s/Recording session %07ld", folder.c_str(), number);
            ::mkdir(name, 0755);
        } else {
            std::snprintf(name, sizeof name, "%s/clip %07ld.%s", folder.c_str(), number, kinds[i % 10]);
            ::close(::open(name, O_WRONLY | O_CREAT, 0644));
        }
    }
    const timespec hourAgo[2] = {{std::time(nullptr) - 3600, 0}, {std::time(nullptr) - 3600, 0}};
    return utimensat(AT_FDCWD, folder.c_str(), hourAgo, 0) == 0;
}

// A drive list, folder list, filter box and file list, with the browser's handlers on their
// changes and the media filter set.
struct Pane {
    DriveList drive{nullptr};
    FolderList folder{nullptr};
    FilterBox filter{nullptr};
    FileList files{nullptr};
    Browser browser{drive, folder, filter, files};
    Pane() {
        QObject::connect(&folder, &FolderList::changed, [this] { browser.folderChange(); });
        QObject::connect(&filter, &FilterBox::changed, [this] { browser.filterChange(); });
        filter.appendEntry(kMediaFilter);
        filter.setText(kMediaFilter);
    }
};

}  // namespace velmira::bench
