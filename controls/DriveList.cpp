/*
 * Fills a combo box with the mounted volumes and moves to another one only after a trial shows
 * that its folder opens. The mount table is read and the folder tried on workers through
 * BackgroundReads, and the answers come back on the window thread, at once or later. Counters
 * number the requests, so that a late answer to an outdated one is dropped. drive_ is the volume
 * settled on and waitingDrive_ the one still being tried; refill, settle and select keep the box
 * in step with them.
 */
#include "controls/DriveList.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <QHash>
#include <algorithm>
#include <climits>
#include <cstdlib>

#include "base/FileNames.h"
#include "base/Messages.h"
#include "base/SystemErrors.h"
#include "controls/BackgroundRead.h"
#include "controls/OpenFolder.h"

namespace velmira {

namespace {

// The first three fields of a table line. The escapes in device and root are undone; type stays as
// written.
struct Mount {
    QByteArray device;
    QByteArray root;
    QByteArray type;
};

// The table writes a space, a tab, a line break and a backslash in a field as \ooo.
QByteArray unescapeField(const QByteArray& field) {
    QByteArray plain;
    plain.reserve(field.size());
    for (qsizetype at = 0; at < field.size(); ++at) {
        const char byte = field[at];
        if (byte == '\\' && at + 3 < field.size()) {
            const QByteArray digits = field.mid(at + 1, 3);
            bool octal = digits.size() == 3;
            for (const char digit : digits) {
                octal = octal && digit >= '0' && digit <= '7';
            }
            if (octal) {
                // In "My\040Disk" the digits 040 are octal for 32, a space. The step of 3 here and
                // the loop's own step pass the whole escape.
                plain.append(char(digits.toInt(nullptr, 8)));
                at += 3;
                continue;
            }
        }
        plain.append(byte);
    }
    return plain;
}

QList<Mount> parseMounts(const QByteArray& table) {
    QList<Mount> mounts;
    for (const QByteArray& line : table.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        // Drops lines that are too short, such as the empty piece after the last line break.
        if (fields.size() >= 3 && !fields[1].isEmpty()) {
            mounts.append({unescapeField(fields[0]), unescapeField(fields[1]), fields[2]});
        }
    }
    return mounts;
}

// Kernel views, device and process trees: they hold no files of a user's.
bool holdsUserFiles(const QString& root, const QByteArray& type) {
    static const QList<QByteArray> pseudoTypes{
        "proc",       "sysfs",    "cgroup", "cgroup2",    "devpts",    "devtmpfs", "debugfs", "tracefs",
        "securityfs", "pstore",   "bpf",    "mqueue",     "hugetlbfs", "configfs", "fusectl", "binfmt_misc",
        "autofs",     "efivarfs", "nsfs",   "rpc_pipefs", "selinuxfs", "ramfs",    "squashfs"};
    if (pseudoTypes.contains(type)) {
        return false;
    }
    for (const char* system : {"/proc", "/sys", "/dev", "/run", "/snap", "/boot/efi"}) {
        const QString prefix = QString::fromLatin1(system);
        // The added slash keeps a root such as /system from matching /sys.
        if (root == prefix || root.startsWith(prefix + QLatin1Char('/'))) {
            // Removable media are mounted under /run/media.
            return root.startsWith(QLatin1String("/run/media/"));
        }
    }
    return true;
}

// The labels of the machine's volumes by device, from one read of the folder udev keeps them
// in; udev writes unusual bytes of a label as \xhh.
QHash<QByteArray, QString> volumeLabels() {
    QHash<QByteArray, QString> labels;
    const OpenFolder dir(QStringLiteral("/dev/disk/by-label"));
    if (!dir.isOpen()) {
        return labels;
    }
    while (const dirent* entry = readdir(dir.get())) {
        const QByteArray name(entry->d_name);
        if (name.startsWith('.')) {
            continue;
        }
        char device[PATH_MAX];
        // The entries are links to the devices. Resolving them gives a path such as /dev/sda1,
        // which can match the device field of the mount table.
        if (!realpath(("/dev/disk/by-label/" + name).constData(), device)) {
            continue;
        }
        QByteArray label;
        for (qsizetype at = 0; at < name.size(); ++at) {
            bool hex = false;
            if (name[at] == '\\' && at + 3 < name.size() && name[at + 1] == 'x') {
                const int value = name.mid(at + 2, 2).toInt(&hex, 16);
                if (hex) {
                    label.append(char(value));
                    at += 3;
                }
            }
            if (!hex) {
                label.append(name[at]);
            }
        }
        labels.insert(QByteArray(device), QString::fromUtf8(label));
    }
    return labels;
}

// Whether folder is the root or lies below it. The slash matters: /mnt/a holds /mnt/a/b but not
// /mnt/ab.
bool contains(const QString& rootPath, const QString& folder) {
    return rootPath == QLatin1String("/") || folder == rootPath ||
           folder.startsWith(rootPath + QLatin1Char('/'));
}

QList<Volume> listVolumes(const QByteArray& table) {
    const QList<Mount> mounts = parseMounts(table);
    const QString here = currentWorkingFolder();
    const QHash<QByteArray, QString> labels = volumeLabels();
    // A mount point mounted over again shows the last volume; the current folder's volume is
    // listed even where it is of a kind left out.
    QHash<QString, Volume> byRoot;
    QString homeRoot;
    Volume home;
    for (const Mount& mount : mounts) {
        const QString root = decodeFileName(mount.root);
        QString name = labels.value(mount.device);
        if (name.isEmpty()) {
            // Without a label the last part of the device serves as the name: /dev/sda1 gives
            // sda1, and tmpfs stays tmpfs.
            name = QString::fromLocal8Bit(mount.device).section(QLatin1Char('/'), -1);
        }
        const Volume volume{root, name};
        if (holdsUserFiles(root, mount.type)) {
            byRoot.insert(root, volume);
        } else {
            // A mount of a kind left out hides whatever was mounted at the same root before it.
            byRoot.remove(root);
        }
        // The longest root holding the current folder wins; with equal roots the later line does,
        // as it lies on top.
        if (contains(root, here) && root.size() >= homeRoot.size()) {
            homeRoot = root;
            home = volume;
        }
    }
    if (!homeRoot.isEmpty() && !byRoot.contains(homeRoot)) {
        byRoot.insert(homeRoot, home);
    }
    QList<Volume> volumes = byRoot.values();
    // The hash gives its values in no fixed order, so sorting keeps the list the same from one
    // reading to the next.
    std::sort(volumes.begin(), volumes.end(),
              [](const Volume& left, const Volume& right) { return left.rootPath < right.rootPath; });
    return volumes;
}

// Never destroyed, because a worker keeps a pointer to this object and may finish after the list
// that asked is gone.
BackgroundReads<QList<Volume>>& volumeLists() {
    static auto* const reads = new BackgroundReads<QList<Volume>>;
    return *reads;
}

// What trying a volume gave: empty when its folder opens, else the message.
BackgroundReads<QString>& volumeTrials() {
    static auto* const reads = new BackgroundReads<QString>;
    return *reads;
}

// The list's address is part of the key, so two lists never join each other's reading, though
// their volume sources may differ.
QString key(const char* kind, const void* list, const QString& rootPath = {}) {
    return QString::fromLatin1(kind) + QString::number(quintptr(list), 16) + QLatin1Char(':') + rootPath;
}

}  // namespace

// The returned function reads the table anew at each call and gives an empty one when it can't be
// opened.
MountTable systemMountTable() {
    return [] {
        QByteArray table;
        const int descriptor = ::open("/proc/self/mounts", O_RDONLY | O_CLOEXEC);
        if (descriptor < 0) {
            return table;
        }
        char buffer[65536];
        // The kernel makes this file up as it is read and may hand it over in pieces, so reading
        // goes on until nothing more comes.
        for (ssize_t got; (got = ::read(descriptor, buffer, sizeof buffer)) > 0;) {
            table.append(buffer, qsizetype(got));
        }
        ::close(descriptor);
        return table;
    };
}

VolumeSource machineVolumes(const MountTable& table) {
    VolumeSource source;
    source.volumes = [table] { return listVolumes(table()); };
    // Looks through the whole table, including the kinds that listVolumes leaves out, since the
    // current folder's volume may be one of them.
    source.mounted = [table](const QString& rootPath) {
        const QByteArray root = encodeFileName(rootPath);
        const QList<Mount> mounts = parseMounts(table());
        return std::any_of(mounts.begin(), mounts.end(),
                           [&](const Mount& mount) { return mount.root == root; });
    };
    return source;
}

DriveList::DriveList(QWidget* parent, VolumeSource source) : QComboBox(parent) {
    setVolumeSource(std::move(source));
    // activated comes from the user's choice alone, not from setCurrentIndex. The loading entry
    // has no data, so choosing it passes an empty path, which setDrive ignores.
    connect(this, qOverload<int>(&QComboBox::activated), this,
            [this](int index) { setDrive(itemData(index).toString()); });
}

void DriveList::setVolumeSource(VolumeSource source) {
    source_ = std::move(source);
    drive_.clear();
    waitingDrive_.clear();
    // Makes the answer of a trial still under way count as outdated.
    ++driveRequest_;
    list();
}

void DriveList::list() {
    const std::uint64_t request = ++listRequest_;
    // The worker gets its own copy of the source's function, so it touches no member of this
    // widget. Asking again during a reading joins it, and of the joined requests the newest alone
    // refills the box.
    const std::optional<QList<Volume>> volumes = volumeLists().request(
        key("list", this), [volumes = source_.volumes] { return volumes(); }, this,
        [this, request](const QList<Volume>& answer) {
            if (request == listRequest_) {
                listing_ = false;
                refill(answer);
            }
        });
    listing_ = !volumes;
    if (volumes) {
        refill(*volumes);
    } else if (count() == 0) {
        const QSignalBlocker quiet(this);
        addItem(messages::loading());
    }
}

// Starts a trial of the volume. An answer within the grace time is settled at once; otherwise the
// box shows the volume marked as loading, while drive_ and currentFolder() stay with the old one
// until the answer comes.
void DriveList::setDrive(const QString& rootPath) {
    if (rootPath.isEmpty() || rootPath == waitingDrive_) {
        return;
    }
    if (rootPath == drive_) {
        // Choosing the drive it stands on again drops the wait for another.
        if (!waitingDrive_.isEmpty()) {
            // The trial can't be stopped, but with a new number its answer is ignored.
            ++driveRequest_;
            markWaiting(std::exchange(waitingDrive_, {}), false);
        }
        select(drive_);
        return;
    }
    const std::uint64_t request = ++driveRequest_;
    const QString folder = folderOf(rootPath);
    const std::optional<QString> failure = volumeTrials().request(
        key("try", this, rootPath),
        [mounted = source_.mounted, rootPath, folder] {
            // Asked before opening, because an unmounted volume's mount point can remain as an
            // ordinary folder that opens without trouble.
            if (!mounted(rootPath)) {
                return messages::driveNotMounted(displayFileName(rootPath));
            }
            if (const OpenFolder dir(folder); !dir.isOpen()) {
                return messages::folderUnreadable(displayFileName(folder),
                                                  systemReason(dir.error(), ReadTarget::Folder));
            }
            return QString();
        },
        this,
        [this, rootPath, request](const QString& answer) {
            if (request == driveRequest_) {
                markWaiting(std::exchange(waitingDrive_, {}), false);
                settle(rootPath, answer);
            }
        });
    // Takes the mark off the volume awaited before; its answer is already outdated, as
    // driveRequest_ has moved on.
    if (!waitingDrive_.isEmpty()) {
        markWaiting(std::exchange(waitingDrive_, {}), false);
    }
    if (failure) {
        settle(rootPath, *failure);
        return;
    }
    waitingDrive_ = rootPath;
    markWaiting(rootPath, true);
    select(rootPath);
}

// Ends a trial. On failure the box returns to the old volume and drive_ stays; changed() goes out
// on success alone, after drive_ is set, so receivers can ask for currentFolder().
void DriveList::settle(const QString& rootPath, const QString& failure) {
    if (!failure.isEmpty()) {
        select(drive_);
        emit readFailed(failure);
        return;
    }
    drive_ = rootPath;
    select(drive_);
    emit changed();
}

void DriveList::markWaiting(const QString& rootPath, bool waiting) {
    const int index = findData(rootPath);
    if (index < 0) {
        return;
    }
    QString text = itemText(index);
    const QString mark = QStringLiteral("  ") + messages::loading();
    // An old mark is removed first, so marking the same entry twice doesn't show it twice.
    if (text.endsWith(mark)) {
        text.chop(mark.size());
    }
    const QSignalBlocker quiet(this);
    setItemText(index, waiting ? text + mark : text);
}

QString DriveList::currentFolder() const {
    return folderOf(drive_);
}

// The volume holding the current folder opens at that folder, not at its root: with home_ at / and
// the program in /srv/data, it gives /srv/data.
QString DriveList::folderOf(const QString& rootPath) const {
    return rootPath == home_ ? currentWorkingFolder() : rootPath;
}

void DriveList::showPopup() {
    // Volumes come and go while the program runs: offer the ones mounted now. A list that is
    // slow to come shows the volumes known so far, and the popup takes the new ones in place.
    list();
    QComboBox::showPopup();
}

void DriveList::refill(QList<Volume> volumes) {
    const QSignalBlocker quiet(this);
    const QString here = currentWorkingFolder();
    home_.clear();
    int homeIndex = -1;
    for (int i = 0; i < volumes.size(); ++i) {
        // The deepest root wins: in /home/x, the root / is taken first with length 1, then /home
        // replaces it with length 5.
        if (contains(volumes[i].rootPath, here) && volumes[i].rootPath.size() > home_.size()) {
            home_ = volumes[i].rootPath;
            homeIndex = i;
        }
    }
    if (homeIndex > 0) {
        volumes.move(homeIndex, 0);
    }
    // The chosen volume, and the one awaited, stay in the list while the lists stand on them
    // or wait for them, even when they have gone away since.
    for (const QString& kept : {drive_, waitingDrive_}) {
        if (!kept.isEmpty() && std::none_of(volumes.begin(), volumes.end(),
                                            [&](const Volume& volume) { return volume.rootPath == kept; })) {
            // Without a name it is shown by its path alone.
            volumes.append({kept, {}});
        }
    }
    clear();
    for (const Volume& volume : volumes) {
        QString shown = displayFileName(volume.rootPath);
        if (!volume.name.isEmpty() && volume.name != volume.rootPath) {
            shown += QStringLiteral("  [") + volume.name + QLatin1Char(']');
        }
        addItem(shown, volume.rootPath);
    }
    // The first list settles on a volume without a trial and without changed().
    if (drive_.isEmpty() && count() > 0) {
        drive_ = home_.isEmpty() ? itemData(0).toString() : home_;
    }
    if (!waitingDrive_.isEmpty()) {
        markWaiting(waitingDrive_, true);
    }
    select(waitingDrive_.isEmpty() ? drive_ : waitingDrive_);
}

void DriveList::select(const QString& rootPath) {
    const QSignalBlocker quiet(this);
    // A path not in the list gives -1, which leaves the box with no current entry.
    setCurrentIndex(findData(rootPath));
}

}  // namespace velmira
