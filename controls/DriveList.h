#pragma once

#include <QByteArray>
#include <QComboBox>
#include <QList>
#include <cstdint>
#include <functional>

namespace velmira {

struct Volume {
    QString rootPath;  // the mount point, as decodeFileName text
    QString name;      // the label, or the device when the volume has none
};

// Where the drive list learns of volumes: the machine's by default; tests give their own. Both
// are called on worker threads, for either may wait on a volume that does not answer.
struct VolumeSource {
    std::function<QList<Volume>()> volumes;
    std::function<bool(const QString& rootPath)> mounted;
};

// The whole mount table, in the form of /proc/self/mounts.
using MountTable = std::function<QByteArray()>;
MountTable systemMountTable();

// The mounted volumes that hold a user's files (without the kernel's pseudo file systems),
// sorted by mount point, from one read of the mount table each time they are listed. Nothing
// asks a volume itself for anything, so a share that does not answer is listed all the same.
VolumeSource machineVolumes(const MountTable& table = systemMountTable());

// The volumes, the one holding the current folder first, each shown with its mount point and
// name. changed() is raised at once when the drive changes: the user chose another volume, or
// the program set one. A volume that is no longer mounted, or whose folder cannot be read, is
// not taken: the list goes back to its drive and readFailed() says which and why.
//
// Volumes are listed, and a chosen volume is tried, on worker threads. A volume that does not
// answer within a moment shows "読み込み中…" beside its entry while the list waits for it, and
// the drive changes when it answers; choosing another drive drops the wait.
class DriveList : public QComboBox {
    Q_OBJECT
public:
    explicit DriveList(QWidget* parent, VolumeSource source = machineVolumes());

    void setVolumeSource(VolumeSource source);

    // The chosen volume's mount point.
    QString drive() const { return drive_; }
    void setDrive(const QString& rootPath);
    // The folder the volume stands on: the current working folder for its own volume, the
    // mount point for the others.
    QString currentFolder() const;
    // The volume whose answer the list waits for; empty when it waits for none.
    QString waitingDrive() const { return waitingDrive_; }
    // Whether the list waits for the volumes or for a volume to answer.
    bool waiting() const { return listing_ || !waitingDrive_.isEmpty(); }

    void showPopup() override;

signals:
    void changed();
    void readFailed(const QString& message);

private:
    QString folderOf(const QString& rootPath) const;
    void list();
    void refill(QList<Volume> volumes);
    void select(const QString& rootPath);
    void settle(const QString& rootPath, const QString& failure);
    void markWaiting(const QString& rootPath, bool waiting);

    VolumeSource source_;
    QString drive_;
    QString home_;  // the volume holding the current working folder
    QString waitingDrive_;
    bool listing_ = false;
    std::uint64_t listRequest_ = 0;
    std::uint64_t driveRequest_ = 0;
};

}  // namespace velmira
