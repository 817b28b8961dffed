#pragma once

#include <sys/types.h>

#include <QListView>
#include <QStringList>
#include <ctime>
#include <vector>

namespace velmira {

class FileListModel;
class ListNotice;

// The names of the files (no folders, no hidden files) in a folder that match a pattern of
// ";"-separated wildcards, sorted by name. Names are kept as decodeFileName text, so they give
// back the file's bytes. Each write of the path or the pattern refills the list at once; a
// folder that cannot be read leaves the list on the last folder it read, and the notice says
// which folder failed and why.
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

    int count() const;
    QString fileName(int index) const;
    QStringList fileNames() const;
    // The selected entry's name, or an empty text when none is selected.
    QString selectedFileName() const;
    void setSelectedIndex(int index);

    // The notice shown over the list; empty when there is none.
    QString notice() const;

signals:
    // The user selected an entry (a click, or the keyboard moved the selection).
    void entryClicked();
    // A double-click on an entry, or Enter.
    void entryActivated();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Stamp {
        dev_t device = 0;
        ino_t inode = 0;
        timespec modified{};
        bool operator==(const Stamp&) const;
    };
    struct Entry {
        QString name;
        QString folded;
    };

    bool folderUnchanged(const QString& path, Stamp& now, int& error) const;
    void reportFailure(const QString& path, int error);
    void filter();

    QString path_;
    QString pattern_;
    Stamp stamp_;
    bool stampTrusted_ = false;
    std::vector<Entry> entries_;  // every file of the folder, sorted by name
    FileListModel* model_;
    ListNotice* notice_;
};

}  // namespace velmira
