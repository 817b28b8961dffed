#pragma once

#include <QComboBox>
#include <QList>
#include <functional>

namespace velmira {

struct Volume {
    QString rootPath;  // the mount point, as decodeFileName text
    QString name;      // the label, or the device when the volume has none
};

// Where the drive list learns of volumes: the machine's by default; tests give their own.
struct VolumeSource {
    std::function<QList<Volume>()> volumes;
    std::function<bool(const QString& rootPath)> mounted;
};

// The mounted volumes that hold a user's files (QStorageInfo, without the kernel's pseudo
// file systems), sorted by mount point.
VolumeSource machineVolumes();

// The volumes, the one holding the current folder first, each shown with its mount point and
// name. changed() is raised at once when the drive changes: the user chose another volume, or
// the program set one. A volume that is no longer mounted, or whose folder cannot be read, is
// not taken: the list goes back to its drive and readFailed() says which and why.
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

    void showPopup() override;

signals:
    void changed();
    void readFailed(const QString& message);

private:
    QString folderOf(const QString& rootPath) const;
    void refill();
    void select(const QString& rootPath);

    VolumeSource source_;
    QString drive_;
    QString home_;  // the volume holding the current working folder
};

}  // namespace velmira
