#pragma once

#include <QComboBox>

namespace velmira {

// The mounted volumes that hold files for a user, the one holding the current folder first.
// changed() is raised when the user chooses another volume.
class DriveList : public QComboBox {
    Q_OBJECT
public:
    explicit DriveList(QWidget* parent);

    // The chosen volume's mount point.
    QString drive() const;
    // The folder the volume stands on: the current working folder for its own volume, the
    // mount point for the others.
    QString currentFolder() const;

signals:
    void changed();

private:
    void refill();
};

}  // namespace velmira
