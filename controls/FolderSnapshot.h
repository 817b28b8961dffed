#pragma once

#include <sys/types.h>

#include <QString>
#include <cstdint>
#include <ctime>
#include <memory>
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

// One reading of a folder: its files and its subfolders (names starting with "." left out,
// links followed, dangling links and loops left out). A reading is shared by every list that
// stands on the same folder while the folder has not changed since it was read.
class FolderSnapshot {
public:
    // The folder's reading: the one already held while the folder's stamp is the same and it
    // had settled when it was read, else a new one. Gives null and the errno on failure.
    static std::shared_ptr<const FolderSnapshot> of(const QString& path, int& error);

    const QString& path() const { return path_; }
    const NameTable& files() const { return files_; }
    const NameTable& folders() const { return folders_; }

private:
    static std::shared_ptr<const FolderSnapshot> read(const QString& path, const FolderStamp& stamp,
                                                      int& error);

    QString path_;
    FolderStamp stamp_;
    bool settled_ = false;
    NameTable files_;
    NameTable folders_;
};

}  // namespace velmira
