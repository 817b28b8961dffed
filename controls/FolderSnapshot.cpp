#include "controls/FolderSnapshot.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <QByteArray>
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <mutex>

#include "base/FileNames.h"
#include "controls/BackgroundRead.h"
#include "controls/OpenFolder.h"
#include "controls/Wildcards.h"

namespace velmira {

namespace {

// A folder changed within this many seconds is read again even when its stamp looks the same:
// the clock behind the stamp moves in coarse steps, so a file added in the same step as the
// last read would not show.
constexpr time_t kSettleSeconds = 2;

bool isAscii(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char byte) { return static_cast<unsigned char>(byte) < 0x80; });
}

QString decode(std::string_view bytes) {
    return decodeFileName(QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size())));
}

// The readings that lists hold now; one that no list holds any more is gone. Workers look
// them up and add to them, under the mutex. Like the clock below, never destroyed: a worker
// the program no longer waits for may still use them while the program ends.
std::mutex& heldReadingsMutex() {
    static auto* const mutex = new std::mutex;
    return *mutex;
}
std::vector<std::weak_ptr<const FolderSnapshot>>& heldReadings() {
    static auto* const readings = new std::vector<std::weak_ptr<const FolderSnapshot>>;
    return *readings;
}

std::mutex& clockMutex() {
    static auto* const mutex = new std::mutex;
    return *mutex;
}
FolderClock& clockSlot() {
    static auto* const clock = new FolderClock;
    return *clock;
}
FolderClock folderClock() {
    const std::lock_guard<std::mutex> lock(clockMutex());
    FolderClock clock = clockSlot();
    if (!clock.stat) {
        clock.stat = [](const char* path, struct stat* info) { return ::stat(path, info); };
    }
    if (!clock.now) {
        clock.now = [] { return std::time(nullptr); };
    }
    return clock;
}

}  // namespace

QString NameTable::text(size_t index) const {
    return decode(bytes(index));
}

size_t NameTable::heldBytes() const {
    size_t held =
        arena_.capacity() + entries_.capacity() * sizeof(Entry) + wide_.capacity() * sizeof(QString);
    for (const QString& text : wide_) {
        held += size_t(text.capacity()) * sizeof(QChar);
    }
    return held;
}

void NameTable::add(std::string_view name, bool withKey) {
    Entry entry{arena_.size(), std::uint16_t(name.size()), 0, 0};
    arena_.append(name);
    if (withKey) {
        appendFoldedKey(arena_, name);
        entry.keySize = std::uint16_t(arena_.size() - entry.offset - entry.size);
    } else if (!isAscii(name)) {
        wide_.push_back(decode(name));
        entry.wide = std::uint32_t(wide_.size());
    } else {
        // An ASCII folder sorts by its letters lowered, as text would.
        const auto at = std::ptrdiff_t(arena_.size());
        arena_.append(name);
        std::transform(arena_.begin() + at, arena_.end(), arena_.begin() + at,
                       [](char byte) { return byte >= 'A' && byte <= 'Z' ? char(byte - 'A' + 'a') : byte; });
        entry.keySize = std::uint16_t(name.size());
    }
    entries_.push_back(entry);
}

// By key, then by exact text: the order a user reads them in. Names of one folder often share
// a long start ("clip 00001.wav"), so the sort skips what every key shares and compares the
// next eight bytes as one number first.
void NameTable::sortByKeys(bool keysAreAscii) {
    const auto keyOf = [this](const Entry& entry) {
        return std::string_view(arena_.data() + entry.offset + entry.size, entry.keySize);
    };
    const auto nameOf = [this](const Entry& entry) {
        return std::string_view(arena_.data() + entry.offset, entry.size);
    };
    size_t shared = entries_.empty() ? 0 : entries_.front().keySize;
    const std::string_view first = entries_.empty() ? std::string_view() : keyOf(entries_.front());
    for (const Entry& entry : entries_) {
        const std::string_view key = keyOf(entry);
        const size_t most = std::min(shared, key.size());
        shared =
            size_t(std::mismatch(first.begin(), first.begin() + most, key.begin()).first - first.begin());
    }
    struct Sortable {
        std::uint64_t next;  // the eight key bytes after the shared start, the first the highest
        std::uint32_t index;
    };
    std::vector<Sortable> order(entries_.size());
    for (size_t index = 0; index < entries_.size(); ++index) {
        const std::string_view key = keyOf(entries_[index]);
        std::uint64_t next = 0;
        for (size_t at = shared; at < shared + 8; ++at) {
            // Keys hold no zero byte, so a key that ends here sorts before every longer one.
            next = (next << 8) | (at < key.size() ? static_cast<unsigned char>(key[at]) : 0u);
        }
        order[index] = {next, std::uint32_t(index)};
    }
    std::sort(order.begin(), order.end(), [&](const Sortable& left, const Sortable& right) {
        if (left.next != right.next) {
            return left.next < right.next;
        }
        const Entry& leftEntry = entries_[left.index];
        const Entry& rightEntry = entries_[right.index];
        const int folded = keyOf(leftEntry).substr(shared).compare(keyOf(rightEntry).substr(shared));
        if (folded != 0) {
            return folded < 0;
        }
        // Names that differ only in case; seldom met.
        const std::string_view leftName = nameOf(leftEntry);
        const std::string_view rightName = nameOf(rightEntry);
        if (keysAreAscii || (isAscii(leftName) && isAscii(rightName))) {
            return leftName < rightName;
        }
        return decode(leftName) < decode(rightName);
    });
    std::vector<Entry> sorted;
    sorted.reserve(entries_.size());
    for (const Sortable& item : order) {
        sorted.push_back(entries_[item.index]);
    }
    entries_ = std::move(sorted);
    layOutInOrder();
}

// Writes the names again in the order of the table: a refilter then walks its memory from
// start to end instead of jumping to wherever the folder happened to give each name.
void NameTable::layOutInOrder() {
    std::string arena;
    arena.reserve(arena_.size());
    for (Entry& entry : entries_) {
        const size_t offset = arena.size();
        arena.append(arena_, entry.offset, size_t(entry.size) + entry.keySize);
        entry.offset = offset;
    }
    arena_ = std::move(arena);
}

void NameTable::sortFiles() {
    sortByKeys(false);
}

// Folders by QString's comparison without regard to case, then by exact text. ASCII names
// compare by their lowered letters, which gives the same order without making any text.
void NameTable::sortFolders() {
    if (wide_.empty()) {
        sortByKeys(true);
        return;
    }
    std::sort(entries_.begin(), entries_.end(), [this](const Entry& left, const Entry& right) {
        const std::string_view leftName(arena_.data() + left.offset, left.size);
        const std::string_view rightName(arena_.data() + right.offset, right.size);
        if (left.wide == 0 && right.wide == 0) {
            const std::string_view leftKey(arena_.data() + left.offset + left.size, left.keySize);
            const std::string_view rightKey(arena_.data() + right.offset + right.size, right.keySize);
            const int folded = leftKey.compare(rightKey);
            return folded != 0 ? folded < 0 : leftName < rightName;
        }
        const QString leftText = left.wide ? wide_[left.wide - 1]
                                           : QString::fromLatin1(leftName.data(), qsizetype(leftName.size()));
        const QString rightText = right.wide
                                      ? wide_[right.wide - 1]
                                      : QString::fromLatin1(rightName.data(), qsizetype(rightName.size()));
        const int folded = leftText.compare(rightText, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : leftText < rightText;
    });
    layOutInOrder();
}

void setFolderClock(FolderClock clock) {
    const std::lock_guard<std::mutex> lock(clockMutex());
    clockSlot() = std::move(clock);
}

bool FolderStamp::operator==(const FolderStamp& other) const {
    return device == other.device && inode == other.inode && modified.tv_sec == other.modified.tv_sec &&
           modified.tv_nsec == other.modified.tv_nsec && changed.tv_sec == other.changed.tv_sec &&
           changed.tv_nsec == other.changed.tv_nsec;
}

std::shared_ptr<const FolderSnapshot> FolderSnapshot::of(const QString& path, int& error) {
    const FolderClock clock = folderClock();
    struct stat info {};
    if (clock.stat(encodeFileName(path).constData(), &info) != 0) {
        error = errno;
        return nullptr;
    }
    const FolderStamp stamp{info.st_dev, info.st_ino, info.st_mtim, info.st_ctim};
    {
        const std::lock_guard<std::mutex> lock(heldReadingsMutex());
        auto& readings = heldReadings();
        std::erase_if(readings,
                      [](const std::weak_ptr<const FolderSnapshot>& held) { return held.expired(); });
        for (const std::weak_ptr<const FolderSnapshot>& held : readings) {
            std::shared_ptr<const FolderSnapshot> reading = held.lock();
            if (reading && reading->settled_ && reading->path_ == path && reading->stamp_ == stamp) {
                error = 0;
                return reading;
            }
        }
    }
    std::shared_ptr<const FolderSnapshot> reading = read(path, stamp, clock.now(), error);
    if (reading) {
        const std::lock_guard<std::mutex> lock(heldReadingsMutex());
        heldReadings().push_back(reading);
    }
    return reading;
}

std::optional<FolderReading> FolderSnapshot::request(const QString& path, QObject* receiver,
                                                     std::function<void(const FolderReading&)> deliver) {
    static auto* const reads = new BackgroundReads<FolderReading>;
    return reads->request(
        path,
        [path] {
            FolderReading reading;
            reading.snapshot = of(path, reading.error);
            return reading;
        },
        receiver, std::move(deliver));
}

std::shared_ptr<const FolderSnapshot> FolderSnapshot::read(const QString& path, const FolderStamp& stamp,
                                                           time_t now, int& error) {
    const OpenFolder dir(path);
    if (!dir.isOpen()) {
        error = dir.error();
        return nullptr;
    }
    auto reading = std::make_shared<FolderSnapshot>();
    reading->path_ = path;
    reading->stamp_ = stamp;
    reading->settled_ = now - stamp.modified.tv_sec > kSettleSeconds;
    const int descriptor = dirfd(dir.get());
    errno = 0;
    while (const dirent* entry = readdir(dir.get())) {
        if (entry->d_name[0] == '.') {
            errno = 0;
            continue;
        }
        unsigned char type = entry->d_type;
        if (type == DT_LNK || type == DT_UNKNOWN) {
            // stat follows the link; a dangling link or a loop fails here and is left out.
            struct stat info {};
            type = DT_UNKNOWN;
            if (fstatat(descriptor, entry->d_name, &info, 0) == 0) {
                type = S_ISREG(info.st_mode) ? DT_REG : S_ISDIR(info.st_mode) ? DT_DIR : DT_UNKNOWN;
            }
        }
        const std::string_view name(entry->d_name);
        if (type == DT_REG) {
            reading->files_.add(name, true);
        } else if (type == DT_DIR) {
            reading->folders_.add(name, false);
        }
        errno = 0;
    }
    // A folder that goes away while it is read (a volume pulled out) ends readdir with an error.
    error = errno;
    if (error != 0) {
        return nullptr;
    }
    reading->files_.sortFiles();
    reading->folders_.sortFolders();
    return reading;
}

}  // namespace velmira
