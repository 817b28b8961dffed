#include "controls/DriveList.h"

#include <QDir>
#include <QStorageInfo>

namespace velmira {

DriveList::DriveList(QWidget* parent) : QComboBox(parent) {
    refill();
    connect(this, qOverload<int>(&QComboBox::activated), this, [this] { emit changed(); });
}

QString DriveList::drive() const { return currentData().toString(); }

QString DriveList::currentFolder() const {
    const QString mount = drive();
    const QStorageInfo here(QDir::currentPath());
    if (here.rootPath() == mount) {
        return QDir::currentPath();
    }
    return mount;
}

void DriveList::refill() {
    clear();
    const QStorageInfo here(QDir::currentPath());
    addItem(here.rootPath() + QLatin1Char(' ') + here.displayName(), here.rootPath());
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (!volume.isValid() || !volume.isReady() || volume.rootPath() == here.rootPath()) {
            continue;
        }
        addItem(volume.rootPath() + QLatin1Char(' ') + volume.displayName(), volume.rootPath());
    }
    setCurrentIndex(0);
}

}  // namespace velmira
