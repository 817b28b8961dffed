#pragma once

// Small helpers for the folder browser tests: real files in a test's own temp folder, user
// input sent as Qt events, and a way for root to meet a folder it may not read.

#include <dirent.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QApplication>
#include <QKeyEvent>
#include <QStringList>
#include <filesystem>
#include <ostream>
#include <string>

#include "base/FileNames.h"
#include "controls/FileList.h"
#include "tests/support/TestSupport.h"

namespace velmira::test {

inline void makeFolder(const std::string& path) {
    std::filesystem::create_directories(path);
}

inline QString qtext(const std::string& bytes) {
    return decodeFileName(QByteArray(bytes.data(), qsizetype(bytes.size())));
}

// Root reads any folder whatever its mode; while this lives, the calling thread has no such
// right, so a folder of mode 000 really fails for it as it would for a user.
class WithoutFileOverride {
public:
    WithoutFileOverride() {
        if (syscall(SYS_capget, &header_, saved_) != 0) {
            return;
        }
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        active_ = syscall(SYS_capset, &header_, reduced) == 0;
    }
    ~WithoutFileOverride() {
        if (active_) {
            syscall(SYS_capset, &header_, saved_);
        }
    }
    WithoutFileOverride(const WithoutFileOverride&) = delete;
    WithoutFileOverride& operator=(const WithoutFileOverride&) = delete;

    // Whether a folder of mode 000 fails to open now.
    static bool modeIsEnforced(const std::string& probeFolder) {
        DIR* dir = ::opendir(probeFolder.c_str());
        if (dir) {
            ::closedir(dir);
        }
        return dir == nullptr;
    }

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
    bool active_ = false;
};

inline void pressKey(QWidget* target, int key, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
}

inline void typeText(QWidget* target, const QString& text) {
    for (const QChar character : text) {
        pressKey(target, int(character.toUpper().unicode()), QString(character));
    }
}

inline QStringList listed(const FileList& files) {
    return files.fileNames();
}

}  // namespace velmira::test
