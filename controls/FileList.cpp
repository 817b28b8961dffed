#include "controls/FileList.h"

#include <QAbstractListModel>
#include <QKeyEvent>
#include <algorithm>
#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include "controls/FileNames.h"

namespace velmira {

class FileListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(names.size()); }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= int(names.size())) {
            return {};
        }
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
            return displayFileName(names[index.row()]);
        }
        return {};
    }
    void reset(QStringList newNames) {
        beginResetModel();
        names = std::move(newNames);
        endResetModel();
    }
    QStringList names;
};

FileList::FileList(QWidget* parent) : QListView(parent), model_(new FileListModel(this)) {
    setModel(model_);
    setUniformItemSizes(true);
    setEditTriggers(NoEditTriggers);
    setSelectionMode(SingleSelection);
    connect(this, &QListView::clicked, this, [this] { emit entryClicked(); });
    connect(this, &QListView::doubleClicked, this, [this] { emit entryActivated(); });
}

void FileList::setPath(const QString& path) {
    path_ = path;
    refill();
}

void FileList::setPattern(const QString& pattern) {
    pattern_ = pattern;
    refill();
}

int FileList::count() const { return int(model_->names.size()); }

QString FileList::fileName(int index) const { return model_->names.value(index); }

QString FileList::selectedFileName() const {
    const QModelIndex current = selectionModel()->currentIndex();
    if (!current.isValid() || !selectionModel()->isSelected(current)) {
        return {};
    }
    return model_->names.value(current.row());
}

void FileList::setSelectedIndex(int index) {
    const QModelIndex entry = model_->index(index, 0);
    selectionModel()->setCurrentIndex(entry, QItemSelectionModel::ClearAndSelect);
}

void FileList::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (selectionModel()->currentIndex().isValid()) {
            emit entryActivated();
        }
        return;
    }
    const QModelIndex before = selectionModel()->currentIndex();
    QListView::keyPressEvent(event);
    if (selectionModel()->currentIndex() != before) {
        emit entryClicked();
    }
}

void FileList::refill() {
    QList<QByteArray> patterns;
    for (const QString& part : pattern_.split(QLatin1Char(';'))) {
        if (!part.isEmpty()) {
            patterns.append(encodeFileName(part));
        }
    }
    QStringList names;
    const QByteArray folder = encodeFileName(path_);
    if (DIR* dir = opendir(folder.constData())) {
        while (const dirent* entry = readdir(dir)) {
            if (entry->d_name[0] == '.') {
                continue;
            }
            bool match = patterns.isEmpty();
            for (const QByteArray& one : patterns) {
                if (fnmatch(one.constData(), entry->d_name, FNM_CASEFOLD) == 0) {
                    match = true;
                    break;
                }
            }
            if (!match) {
                continue;
            }
            bool isFile = entry->d_type == DT_REG;
            if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
                struct stat info {};
                const QByteArray full = folder + '/' + entry->d_name;
                isFile = stat(full.constData(), &info) == 0 && S_ISREG(info.st_mode);
            }
            if (isFile) {
                names.append(decodeFileName(QByteArray(entry->d_name)));
            }
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    model_->reset(std::move(names));
}

}  // namespace velmira
