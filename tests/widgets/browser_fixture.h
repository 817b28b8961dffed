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
#include <QTest>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <ostream>
#include <string>

#include "base/FileNames.h"
#include "controls/BackgroundRead.h"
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

// While this lives, the workers read folders without the right to read any folder, as the
// window thread does under WithoutFileOverride.
class WorkersWithoutFileOverride {
public:
    WorkersWithoutFileOverride() {
        background::setWrapper([](const QString&, const std::function<void()>& read) {
            WithoutFileOverride asAUser;
            read();
        });
    }
    ~WorkersWithoutFileOverride() { background::setWrapper({}); }
    WorkersWithoutFileOverride(const WorkersWithoutFileOverride&) = delete;
    WorkersWithoutFileOverride& operator=(const WorkersWithoutFileOverride&) = delete;
};

// A file system that does not answer: every reading whose key holds the text waits on its
// worker until the gate opens, as a dead share holds its caller. The gate opens when it goes,
// so no worker is left waiting on a test that has ended, and by itself after 20 s, so a window
// thread that waits for a reading shows as a failure instead of a test that never ends.
class ReadingGate {
public:
    explicit ReadingGate(QString heldText) : state_(std::make_shared<State>()) {
        state_->heldText = std::move(heldText);
        background::setWrapper([state = state_](const QString& key, const std::function<void()>& read) {
            if (key.contains(state->heldText)) {
                std::unique_lock<std::mutex> lock(state->mutex);
                ++state->held;
                state->changed.notify_all();
                state->changed.wait_for(lock, std::chrono::seconds(20), [&] { return state->open; });
            }
            read();
        });
    }
    ~ReadingGate() {
        open();
        background::setWrapper({});
    }
    ReadingGate(const ReadingGate&) = delete;
    ReadingGate& operator=(const ReadingGate&) = delete;

    void open() {
        const std::lock_guard<std::mutex> lock(state_->mutex);
        state_->open = true;
        state_->changed.notify_all();
    }
    // How many readings have come to the gate so far.
    int held() const {
        const std::lock_guard<std::mutex> lock(state_->mutex);
        return state_->held;
    }

private:
    struct State {
        QString heldText;
        std::mutex mutex;
        std::condition_variable changed;
        int held = 0;
        bool open = false;
    };
    std::shared_ptr<State> state_;
};

// Lets the window thread take the answers of the readings under way until none of the lists
// waits any more.
template <typename... Lists>
bool waitForFolders(const Lists&... lists) {
    return QTest::qWaitFor([&] { return (!lists.waiting() && ...); }, 60000);
}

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
