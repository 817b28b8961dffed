#include "controls/FileList.h"

#include <sys/stat.h>

#include <QAbstractListModel>
#include <QKeyEvent>
#include <algorithm>
#include <cerrno>

#include "controls/FileNames.h"
#include "controls/FolderList.h"
#include "controls/Messages.h"

namespace velmira {

class FileListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : int(names.size());
    }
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

namespace {

// A folder changed within this many seconds is read again even when its time stamp looks the
// same: the clock behind the stamp moves in coarse steps, so a file added in the same step
// as the last read would not show.
constexpr time_t kSettleSeconds = 2;

}  // namespace

bool FileList::Stamp::operator==(const Stamp& other) const {
    return device == other.device && inode == other.inode && modified.tv_sec == other.modified.tv_sec &&
           modified.tv_nsec == other.modified.tv_nsec;
}

FileList::FileList(QWidget* parent)
    : QListView(parent), model_(new FileListModel(this)), notice_(new ListNotice(this)) {
    setModel(model_);
    setUniformItemSizes(true);
    setEditTriggers(NoEditTriggers);
    setSelectionMode(SingleSelection);
    connect(this, &QListView::clicked, this, [this] { emit entryClicked(); });
    connect(this, &QListView::doubleClicked, this, [this] { emit entryActivated(); });
}

FileList::~FileList() = default;

bool FileList::folderUnchanged(const QString& path, Stamp& now, int& error) const {
    struct stat info {};
    if (stat(encodeFileName(path).constData(), &info) != 0) {
        error = errno;
        return false;
    }
    now = {info.st_dev, info.st_ino, info.st_mtim};
    return stampTrusted_ && path == path_ && now == stamp_;
}

void FileList::setPath(const QString& path) {
    Stamp now;
    int error = 0;
    if (folderUnchanged(path, now, error)) {
        // The folder holds what was read last time, so the list would come out the same.
        return;
    }
    FolderReading reading;
    if (error == 0) {
        reading = readFolder(path, EntryKind::File);
        error = reading.error;
    }
    if (error != 0) {
        reportFailure(path, error);
        return;
    }
    std::vector<Entry> files;
    files.reserve(size_t(reading.names.size()));
    for (QString& name : reading.names) {
        QString folded = name.toCaseFolded();
        files.push_back({std::move(name), std::move(folded)});
    }
    std::sort(files.begin(), files.end(), [](const Entry& left, const Entry& right) {
        const int folded = left.folded.compare(right.folded);
        return folded != 0 ? folded < 0 : left.name < right.name;
    });
    entries_ = std::move(files);
    path_ = path;
    stamp_ = now;
    stampTrusted_ = std::time(nullptr) - now.modified.tv_sec > kSettleSeconds;
    notice_->clearText();
    filter();
}

void FileList::setPattern(const QString& pattern) {
    if (pattern == pattern_) {
        return;
    }
    pattern_ = pattern;
    filter();
}

void FileList::reportFailure(const QString& path, int error) {
    stampTrusted_ = false;
    notice_->showText(messages::folderUnreadable(displayFileName(path), failureReason(error)));
}

void FileList::filter() {
    const WildcardPattern wildcards(pattern_);
    QStringList names;
    for (const Entry& entry : entries_) {
        if (wildcards.matchesFolded(entry.folded)) {
            names.append(entry.name);
        }
    }
    model_->reset(std::move(names));
}

int FileList::count() const {
    return int(model_->names.size());
}

QString FileList::fileName(int index) const {
    return model_->names.value(index);
}

QStringList FileList::fileNames() const {
    return model_->names;
}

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

QString FileList::notice() const {
    return notice_->text();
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

}  // namespace velmira
