#pragma once

#include <QListWidget>

namespace velmira {

// The folders of a path: its ancestors from the root, then its subfolders. A single click
// highlights an entry; a double-click or Enter opens it. changed() is raised at once, inside
// setPath, whenever the path changes.
class FolderList : public QListWidget {
    Q_OBJECT
public:
    explicit FolderList(QWidget* parent);

    QString path() const { return path_; }
    void setPath(const QString& path);

signals:
    void changed();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void openEntry(QListWidgetItem* item);
    void refill();

    QString path_;
};

}  // namespace velmira
