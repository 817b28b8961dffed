#pragma once

#include <QListView>
#include <cstdint>

namespace velmira {

class FolderListModel;
class ListNotice;
class WaitingLabel;
struct FolderReading;

// The folders of a path: its ancestors from the root, then its subfolders sorted by name. A
// single click highlights an entry; a double-click or Enter opens it. changed() is raised at
// once, inside setPath, whenever the path changes. A folder that cannot be read leaves the
// list on the last folder it read, and the notice says which folder failed and why; a list
// that has read none yet stands on the path it was given, with its ancestors to climb to.
// The rows are a model over the folder's shared reading, so a folder of a hundred thousand
// subfolders fills in the time of reading it.
//
// The folder is read on a worker thread. One that does not answer within a moment is taken at
// once all the same (changed() is raised), its ancestors shown and "読み込み中…" in place of its
// subfolders until it answers; if it then fails, the list goes back to the last folder it read.
// A newer path drops the answer for an older one.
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
    // Whether the list waits for its folder to answer.
    bool waiting() const;

signals:
    void changed();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void openEntry(const QModelIndex& index);
    // Goes to a clean path; notice is what the list then tells (none: the notice is cleared).
    void open(const QString& clean, const QString& notice);
    void take(const QString& clean, const FolderReading& reading, const QString& notice);
    void arrive(const QString& clean, const FolderReading& reading, const QString& notice);
    void tell(const QString& notice);

    QString path_;
    QString lastRead_;  // the last folder that answered
    std::uint64_t request_ = 0;
    FolderListModel* model_;
    ListNotice* notice_;
    WaitingLabel* waiting_;
};

}  // namespace velmira
