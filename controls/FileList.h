#pragma once

#include <QListView>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

namespace velmira {

class FileListModel;
class FolderSnapshot;
class ListNotice;
class WaitingLabel;
struct FolderReading;

// The names of the files (no folders, no hidden files) in a folder that match a pattern of
// ";"-separated wildcards, sorted by name. Names are given as decodeFileName text, so they give
// back the file's bytes. Each write of the path or the pattern refills the list at once, and a
// refill drops the selection. A folder that cannot be read leaves the list on the last folder
// it read, and the notice says which folder failed and why.
//
// The folder is read on a worker thread. A folder that does not answer within a moment leaves
// the list empty on its new path, saying "読み込み中…", until it does; the pattern may change
// meanwhile, and a newer path drops the answer for an older one.
//
// The list stands on a shared reading of its folder (FolderSnapshot): writing the path of a
// folder that has not changed since it was read, by this list or another, reads nothing; a
// refill with the pattern the rows were last matched with matches nothing again.
class FileList : public QListView {
    Q_OBJECT
public:
    explicit FileList(QWidget* parent);
    ~FileList() override;

    // The folder whose files are listed, as decodeFileName text.
    QString path() const { return path_; }
    void setPath(const QString& path);
    QString pattern() const { return pattern_; }
    void setPattern(const QString& pattern);

    // Whether the list waits for its folder to answer.
    bool waiting() const;

    int count() const;
    QString fileName(int index) const;
    QStringList fileNames() const;
    // The selected entry's name, or an empty text when none is selected.
    QString selectedFileName() const;
    void setSelectedIndex(int index);

    // The notice shown over the list; empty when there is none.
    QString notice() const;

    // What a screen reader's actions on an entry do: the click, the double-click, and a
    // selection that makes the entry the current one.
    void clickEntry(int index);
    void doubleClickEntry(int index);

signals:
    // The user selected an entry (a click, or the keyboard moved the selection).
    void entryClicked();
    // A double-click on an entry, or Enter.
    void entryActivated();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void reportFailure(const QString& path, int error);
    void take(const QString& path, const FolderReading& reading);
    void wait(const QString& path);
    void arrive(const QString& path, const FolderReading& reading);
    void refill();
    void match();

    QString path_;
    QString pattern_;
    std::shared_ptr<const FolderSnapshot> snapshot_;
    std::vector<std::uint32_t> rows_;  // the files of the snapshot that match, in its order
    QString matchedPattern_;           // what rows_ was matched with, while matched_ holds
    bool matched_ = false;
    FileListModel* model_;
    ListNotice* notice_;
    WaitingLabel* waiting_;
    std::uint64_t pathRequest_ = 0;
    // While the list waits: the folder it last read and that reading, to go back to if the
    // new folder fails.
    QString keptPath_;
    std::shared_ptr<const FolderSnapshot> keptSnapshot_;
};

}  // namespace velmira
