/*
 * Keeps a combo box in step with the mounted volumes and holds one of them as the chosen drive.
 * Each refill asks the volume source again, finds the volume that holds the working folder, moves
 * it to the front and rebuilds the items with the mount point as their data. The rebuild loses the
 * current index, so a call to select has to follow it. A user's pick and a call from the program
 * both pass through setDrive, which tries the volume before drive_ changes and then raises either
 * changed or readFailed.
 */
#include "controls/DriveList.h"

#include <QStorageInfo>
#include <algorithm>

#include "base/FileNames.h"
#include "base/Messages.h"
#include "base/SystemErrors.h"
#include "controls/OpenFolder.h"

namespace velmira {

namespace {

// Kernel views, device and process trees: they hold no files of a user's.
bool holdsUserFiles(const QStorageInfo& volume) {
    static const QList<QByteArray> pseudoTypes{
        "proc",       "sysfs",    "cgroup", "cgroup2",    "devpts",    "devtmpfs", "debugfs", "tracefs",
        "securityfs", "pstore",   "bpf",    "mqueue",     "hugetlbfs", "configfs", "fusectl", "binfmt_misc",
        "autofs",     "efivarfs", "nsfs",   "rpc_pipefs", "selinuxfs", "ramfs",    "squashfs"};
    if (!volume.isValid() || !volume.isReady() || pseudoTypes.contains(volume.fileSystemType())) {
        return false;
    }
    const QString root = volume.rootPath();
    // The slash added below makes the test go by whole path parts: "/dev" and "/dev/shm" are left
    // out, "/devices" is not.
    for (const char* system : {"/proc", "/sys", "/dev", "/run", "/snap", "/boot/efi"}) {
        const QString prefix = QString::fromLatin1(system);
        if (root == prefix || root.startsWith(prefix + QLatin1Char('/'))) {
            // Removable media are mounted under /run/media.
            return root.startsWith(QLatin1String("/run/media/"));
        }
    }
    return true;
}

Volume volumeOf(const QStorageInfo& info) {
    QString name = info.name();
    if (name.isEmpty()) {
        // The last path part serves as the name: "/dev/sda1" gives "sda1", and a device without a
        // slash stays whole.
        name = QString::fromLocal8Bit(info.device()).section(QLatin1Char('/'), -1);
    }
    return {info.rootPath(), name};
}

bool contains(const QString& rootPath, const QString& folder) {
    // The root has a case of its own because adding a slash to it would give "//". For the others
    // the slash keeps "/mnt/a" from claiming "/mnt/ab".
    return rootPath == QLatin1String("/") || folder == rootPath ||
           folder.startsWith(rootPath + QLatin1Char('/'));
}

}  // namespace

VolumeSource machineVolumes() {
    VolumeSource source;
    source.volumes = [] {
        QList<Volume> volumes;
        for (const QStorageInfo& info : QStorageInfo::mountedVolumes()) {
            if (holdsUserFiles(info)) {
                volumes.append(volumeOf(info));
            }
        }
        // The current folder's volume is listed even where it is of a kind left out above.
        const QStorageInfo here(currentWorkingFolder());
        if (here.isValid() && std::none_of(volumes.begin(), volumes.end(), [&](const Volume& volume) {
                return volume.rootPath == here.rootPath();
            })) {
            volumes.append(volumeOf(here));
        }
        std::sort(volumes.begin(), volumes.end(),
                  [](const Volume& left, const Volume& right) { return left.rootPath < right.rootPath; });
        return volumes;
    };
    source.mounted = [](const QString& rootPath) {
        // Asked about a folder that is no mount point, QStorageInfo describes the volume around
        // it. Once "/mnt/usb" is unmounted the root path comes back as "/", so the comparison
        // tells that it has gone.
        const QStorageInfo info(rootPath);
        return info.isValid() && info.isReady() && info.rootPath() == rootPath;
    };
    return source;
}

DriveList::DriveList(QWidget* parent, VolumeSource source) : QComboBox(parent) {
    setVolumeSource(std::move(source));
    // activated comes for the user's picks only, so the index changes made by select do not lead
    // back here.
    connect(this, qOverload<int>(&QComboBox::activated), this,
            [this](int index) { setDrive(itemData(index).toString()); });
}

void DriveList::setVolumeSource(VolumeSource source) {
    source_ = std::move(source);
    // Emptied before the refill, or the old source's drive would be kept in the new list.
    drive_.clear();
    refill();
    if (count() > 0) {
        // home_ is empty when no listed volume holds the working folder; the first entry is taken
        // then. No changed() is raised on this way.
        drive_ = home_.isEmpty() ? itemData(0).toString() : home_;
        select(drive_);
    }
}

void DriveList::setDrive(const QString& rootPath) {
    if (rootPath == drive_) {
        return;
    }
    QString failure;
    if (!source_.mounted(rootPath)) {
        failure = messages::driveNotMounted(displayFileName(rootPath));
    } else {
        const QString folder = folderOf(rootPath);
        // A mounted volume can still refuse to be read, so its folder is opened as a trial.
        if (const OpenFolder dir(folder); !dir.isOpen()) {
            failure = messages::folderUnreadable(displayFileName(folder),
                                                 systemReason(dir.error(), ReadTarget::Folder));
        }
    }
    if (!failure.isEmpty()) {
        // After a user's pick the box already shows the refused volume; drive_ is still the old
        // one and brings the entry back.
        select(drive_);
        emit readFailed(failure);
        return;
    }
    // Stored before the signal, so that a slot asking for drive() or currentFolder() gets the new
    // volume.
    drive_ = rootPath;
    select(drive_);
    emit changed();
}

QString DriveList::currentFolder() const {
    return folderOf(drive_);
}

QString DriveList::folderOf(const QString& rootPath) const {
    return rootPath == home_ ? currentWorkingFolder() : rootPath;
}

void DriveList::showPopup() {
    // Volumes come and go while the program runs: offer the ones mounted now.
    refill();
    select(drive_);
    QComboBox::showPopup();
}

void DriveList::refill() {
    const QSignalBlocker quiet(this);
    QList<Volume> volumes = source_.volumes();
    const QString here = currentWorkingFolder();
    home_.clear();
    int homeIndex = -1;
    for (int i = 0; i < volumes.size(); ++i) {
        // The longest mount point around the folder wins: with "/" and "/home" mounted and
        // "/home/x" current, home_ goes from "/" to "/home".
        if (contains(volumes[i].rootPath, here) && volumes[i].rootPath.size() > home_.size()) {
            home_ = volumes[i].rootPath;
            homeIndex = i;
        }
    }
    // Index 0 is in front already and -1 means no volume was found; the others keep their order.
    if (homeIndex > 0) {
        volumes.move(homeIndex, 0);
    }
    // The chosen volume stays in the list while the folder list stands on it, even when it has
    // gone away since.
    if (!drive_.isEmpty() && std::none_of(volumes.begin(), volumes.end(), [this](const Volume& volume) {
            return volume.rootPath == drive_;
        })) {
        volumes.append({drive_, {}});
    }
    clear();
    for (const Volume& volume : volumes) {
        QString shown = displayFileName(volume.rootPath);
        if (!volume.name.isEmpty() && volume.name != volume.rootPath) {
            shown += QStringLiteral("  [") + volume.name + QLatin1Char(']');
        }
        // The shown text may have characters replaced, so lookups go by the mount point kept as
        // data.
        addItem(shown, volume.rootPath);
    }
}

void DriveList::select(const QString& rootPath) {
    const QSignalBlocker quiet(this);
    // findData gives -1 for a mount point that is not among the items, and the box then shows no
    // entry.
    setCurrentIndex(findData(rootPath));
}

}  // namespace velmira
