#pragma once

#include <QListView>

namespace velmira {

class FolderListModel;
class ListNotice;

// The folders of a path: its ancestors from the root, then its subfolders sorted by name. A
// single click highlights an entry; a double-click or Enter opens it. changed() is raised at
// once, inside setPath, whenever the path changes. A folder that cannot be read leaves the
// list on the last folder it read, and the notice says which folder failed and why; a list
// that has read none yet stands on the path it was given, with its ancestors to climb to.
// The rows are a model over the folder's shared reading, so a folder of a hundred thousand
// subfolders fills in the time of reading it.
class FolderList : public QListView {
    Q_OBJECT
public:
    explicit FolderList(QWidget* parent);
    ~FolderList() override;

    // The path is text as decodeFileName gives it.
    QString path() const { return path_; }
    void setPath(const QString& path);

    // The entries as shown, ancestors first; the current one is the highlighted entry.
    int count() const;
    QString entryText(int row) const;
    int currentRow() const;
    void setCurrentRow(int row);

    // The notice shown over the list; empty when there is none.
    QString notice() const;
    void showNotice(const QString& text);

signals:
    void changed();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void openEntry(const QModelIndex& index);

    QString path_;
    FolderListModel* model_;
    ListNotice* notice_;
};

}  // namespace velmira
