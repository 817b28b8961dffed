#pragma once

#include <QListView>

class QAbstractScrollArea;

namespace velmira {

// A short message laid over the foot of a list, telling the user why the list could not follow
// the last request. It stays until the list next reads its folder, and blocks nothing. Long
// paths break anywhere, so the whole message shows in a narrow list.
class ListNotice : public QWidget {
    Q_OBJECT
public:
    explicit ListNotice(QAbstractScrollArea* list);

    QString text() const { return text_; }
    void showText(const QString& text);
    void clearText();
    // Whether the whole text shows in the room the list gives it.
    bool showsWholeText() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void place();

    QAbstractScrollArea* list_;
    QString text_;
};

class FolderListModel;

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
