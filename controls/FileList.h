#pragma once

#include <QListView>
#include <QStringList>

namespace velmira {

class FileListModel;

// The names of the files (no folders) in a folder that match a pattern of ";"-separated
// wildcards. Names are kept as decodeFileName text, so they give back the file's bytes.
class FileList : public QListView {
    Q_OBJECT
public:
    explicit FileList(QWidget* parent);

    QString path() const { return path_; }
    void setPath(const QString& path);
    QString pattern() const { return pattern_; }
    void setPattern(const QString& pattern);

    int count() const;
    QString fileName(int index) const;
    // The selected entry's name, or an empty text when none is selected.
    QString selectedFileName() const;
    void setSelectedIndex(int index);

signals:
    // The user selected an entry (a click, or the keyboard moved the selection).
    void entryClicked();
    // A double-click on an entry, or Enter.
    void entryActivated();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refill();

    QString path_;
    QString pattern_;
    FileListModel* model_;
};

}  // namespace velmira
