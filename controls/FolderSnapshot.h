#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <QString>

class QObject;
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmira {

// The names of one kind (files, or folders) in a folder, sorted. Each name is kept as its own
// bytes, beside the key it sorts and matches by, in one block of memory for the whole table:
// the text shown is made from the bytes only when a row is drawn.
class NameTable {
public:
    size_t size() const { return entries_.size(); }
    std::string_view bytes(size_t index) const {
        const Entry& entry = entries_[index];
        return {arena_.data() + entry.offset, entry.size};
    }
    // For files: the name as foldedKey gives it.
    std::string_view key(size_t index) const {
        const Entry& entry = entries_[index];
        return {arena_.data() + entry.offset + entry.size, entry.keySize};
    }
    // The name as decodeFileName text.
    QString text(size_t index) const;
    // Bytes held for the table, for the figures.
    size_t heldBytes() const;

private:
    friend class FolderSnapshot;
    struct Entry {
        std::uint64_t offset;
        std::uint16_t size;     // a name has at most 255 bytes
        std::uint16_t keySize;  // and its key at most three bytes for each of them
        std::uint32_t wide;     // folders: 1 + the index of its text in wide_, or 0 for ASCII
    };
    void add(std::string_view name, bool withKey);
    void sortByKeys(bool keysAreAscii);
    void sortFiles();
    void layOutInOrder();
    void sortFolders();

    std::string arena_;
    std::vector<Entry> entries_;
    std::vector<QString> wide_;  // folders whose names are not all ASCII, compared as text
};

struct FolderStamp {
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified{};
    // A change of the folder's own record too: setting the time of change back cannot hide it.
    timespec changed{};
    bool operator==(const FolderStamp& other) const;
};

class FolderSnapshot;

// What a reading of a folder gave: the reading, or null and the errno.
struct FolderReading {
    std::shared_ptr<const FolderSnapshot> snapshot;
    int error = 0;
};

// The folder's record and the clock as readings see them. Tests give their own, as a file
// system with whole-second times would give them; an empty member is the system's own.
struct FolderClock {
    std::function<int(const char* path, struct stat* info)> stat;
    std::function<time_t()> now;
};
void setFolderClock(FolderClock clock);

// One reading of a folder: its files and its subfolders (names starting with "." left out,
// links followed, dangling links and loops left out). A reading is shared by every list that
// stands on the same folder while the folder has not changed since it was read.
class FolderSnapshot {
public:
    // The folder's reading: the one already held while the folder's stamp is the same and it
    // had settled when it was read, else a new one. Gives null and the errno on failure.
    // It touches the file system: it runs on a worker, never on the window thread.
    static std::shared_ptr<const FolderSnapshot> of(const QString& path, int& error);
    // The same, read on a worker thread and joined by every list that asks for the folder while
    // it is read. The reading is given at once when it comes within the short wait the window
    // allows; otherwise deliver gets it later on the window thread, while receiver lives.
    static std::optional<FolderReading> request(const QString& path, QObject* receiver,
                                                std::function<void(const FolderReading&)> deliver);

    const QString& path() const { return path_; }
    const NameTable& files() const { return files_; }
    const NameTable& folders() const { return folders_; }

private:
    static std::shared_ptr<const FolderSnapshot> read(const QString& path, const FolderStamp& stamp,
                                                      time_t now, int& error);

    QString path_;
    FolderStamp stamp_;
    bool settled_ = false;
    NameTable files_;
    NameTable folders_;
};

}  // namespace velmira
