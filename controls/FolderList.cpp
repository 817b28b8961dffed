#include "controls/FolderList.h"

#include <QAbstractListModel>
#include <QDir>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>

#include "base/FileNames.h"
#include "base/Messages.h"
#include "base/SystemErrors.h"
#include "controls/FileList.h"
#include "controls/FolderSnapshot.h"
#include "controls/Label.h"
#include "controls/ListNotice.h"
#include "controls/WaitingLabel.h"

namespace velmira {

namespace {

constexpr int kPathRole = Qt::UserRole + 1;
constexpr int kDepthRole = Qt::UserRole + 2;
constexpr int kWidestRole = Qt::UserRole + 3;
constexpr int kIndentPerLevel = 8;

// Entries are indented by their depth in the drawing, not by spaces in their text, so that
// typing a folder's first letters finds it.
class IndentingDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem shifted(option);
        // Only the left edge moves: an entry at depth 3 starts 24 further right.
        shifted.rect.adjust(index.data(kDepthRole).toInt() * kIndentPerLevel, 0, 0, 0);
        QStyledItemDelegate::paint(painter, shifted, index);
    }
    // Every row takes the size of the widest, for the view asks only one row.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QModelIndex widest = index.sibling(index.data(kWidestRole).toInt(), 0);
        const QModelIndex measured = widest.isValid() ? widest : index;
        return QStyledItemDelegate::sizeHint(option, measured) +
               QSize(measured.data(kDepthRole).toInt() * kIndentPerLevel, 0);
    }
};

QString absolute(const QString& path) {
    if (path.startsWith(QLatin1Char('/'))) {
        // cleanPath works on the text alone: "/a/b/../c" becomes "/a/c". Different spellings of
        // one path thus compare equal in setPath.
        return QDir::cleanPath(path);
    }
    return QDir::cleanPath(joinPath(currentWorkingFolder(), path));
}

}  // namespace

// The ancestors of the path, then the subfolders of its reading.
class FolderListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : int(chain_.size() + subfolderCount());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        const int row = index.row();
        if (!index.isValid() || row < 0 || row >= rowCount({})) {
            return {};
        }
        switch (role) {
            case Qt::DisplayRole:
            case Qt::AccessibleTextRole:
                return displayFileName(name(row));
            case Qt::ToolTipRole:
                return plainToolTip(displayFileName(name(row)));
            case kPathRole:
                return row < int(chain_.size()) ? chain_[size_t(row)] : joinPath(path_, name(row));
            case kDepthRole:
                return std::min(row, int(chain_.size()));
            case kWidestRole:
                return widest_;
            default:
                return {};
        }
    }
    QString name(int row) const {
        if (row < int(chain_.size())) {
            return row == 0 ? chain_.front() : chain_[size_t(row)].section(QLatin1Char('/'), -1);
        }
        return snapshot_->folders().text(size_t(row) - chain_.size());
    }
    // The path's own entry, the last of its ancestors.
    int ownRow() const { return int(chain_.size()) - 1; }

    // A null snapshot is allowed and leaves the ancestors alone in the list.
    void stand(const QString& path, std::shared_ptr<const FolderSnapshot> snapshot) {
        beginResetModel();
        path_ = path;
        snapshot_ = std::move(snapshot);
        chain_ = {QStringLiteral("/")};
        for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            // "/usr/lib" builds "/", "/usr" and "/usr/lib", each from the one before.
            chain_.push_back(joinPath(chain_.back(), part));
        }
        // Comes after the chain and the snapshot are in place, for it reads both.
        widest_ = widestRow();
        endResetModel();
    }

private:
    size_t subfolderCount() const { return snapshot_ ? snapshot_->folders().size() : 0; }
    // The row that needs the most room, judged by its bytes and its indent: the view gives every
    // row the size of one, and measuring them all would cost more than reading the folder.
    int widestRow() const {
        int widest = 0;
        qsizetype room = 0;
        for (int row = 0; row < int(chain_.size()); ++row) {
            // One level of indent counts as one character here, which is near enough for a
            // comparison.
            const qsizetype need = name(row).size() + row;
            if (need > room) {
                room = need, widest = row;
            }
        }
        for (size_t index = 0; index < subfolderCount(); ++index) {
            // Bytes are counted without decoding the name, so letters outside ASCII weigh more
            // than one. Of equal rows the first is kept.
            const qsizetype need = qsizetype(snapshot_->folders().bytes(index).size() + chain_.size());
            if (need > room) {
                room = need, widest = int(chain_.size() + index);
            }
        }
        return widest;
    }

    QString path_;
    std::shared_ptr<const FolderSnapshot> snapshot_;
    std::vector<QString> chain_;
    int widest_ = 0;
};

FolderList::FolderList(QWidget* parent)
    : QListView(parent),
      model_(new FolderListModel(this)),
      notice_(new ListNotice(this)),
      waiting_(new WaitingLabel(this)) {
    setModel(model_);
    setUniformItemSizes(true);
    setEditTriggers(NoEditTriggers);
    setSelectionMode(SingleSelection);
    setItemDelegate(new IndentingDelegate(this));
    connect(this, &QListView::doubleClicked, this, &FolderList::openEntry);
}

FolderList::~FolderList() = default;

void FolderList::setPath(const QString& path) {
    open(absolute(path), {});
}

void FolderList::open(const QString& clean, const QString& notice) {
    if (clean == path_) {
        return;
    }
    const std::uint64_t request = ++request_;
    const std::optional<FolderReading> reading =
        FolderSnapshot::request(clean, this, [this, clean, notice, request](const FolderReading& answer) {
            if (request == request_) {
                arrive(clean, answer, notice);
            }
        });
    if (reading) {
        const bool wasWaiting = waiting_->waiting();
        waiting_->setWaiting(false);
        if (!reading->snapshot && wasWaiting && !lastRead_.isEmpty()) {
            // The folder awaited is dropped, and this one fails: back to the last folder read.
            open(lastRead_, messages::folderUnreadable(shownPath(clean),
                                                       systemReason(reading->error, ReadTarget::Folder)));
            return;
        }
        take(clean, *reading, notice);
        return;
    }
    // The path is taken at once, as a path that answers is: the file list follows it now,
    // and both fill when the folder answers.
    tell(notice);
    waiting_->setWaiting(true);
    path_ = clean;
    model_->stand(clean, nullptr);
    setCurrentIndex(model_->index(model_->ownRow(), 0));
    emit changed();
}

void FolderList::take(const QString& clean, const FolderReading& reading, const QString& notice) {
    if (!reading.snapshot) {
        showNotice(
            messages::folderUnreadable(shownPath(clean), systemReason(reading.error, ReadTarget::Folder)));
        if (path_.isEmpty()) {
            path_ = clean;
            model_->stand(clean, nullptr);
            setCurrentIndex(model_->index(model_->ownRow(), 0));
        }
        return;
    }
    tell(notice);
    path_ = clean;
    lastRead_ = clean;
    model_->stand(clean, reading.snapshot);
    setCurrentIndex(model_->index(model_->ownRow(), 0));
    emit changed();
}

void FolderList::arrive(const QString& clean, const FolderReading& reading, const QString& notice) {
    waiting_->setWaiting(false);
    if (reading.snapshot) {
        tell(notice);
        lastRead_ = clean;
        model_->stand(clean, reading.snapshot);
        setCurrentIndex(model_->index(model_->ownRow(), 0));
        return;
    }
    const QString failure =
        messages::folderUnreadable(shownPath(clean), systemReason(reading.error, ReadTarget::Folder));
    if (lastRead_.isEmpty() || lastRead_ == clean) {
        // Nothing read before: the list stays on the path, with its ancestors to climb to.
        showNotice(failure);
        return;
    }
    // Back to the last folder read, which the file list follows; the failure stays told.
    open(lastRead_, failure);
}

void FolderList::tell(const QString& notice) {
    if (notice.isEmpty()) {
        notice_->clearText();
    } else {
        notice_->showText(notice);
    }
}

bool FolderList::waiting() const {
    return waiting_->waiting();
}

int FolderList::count() const {
    return model_->rowCount({});
}

QString FolderList::entryText(int row) const {
    // A row outside the list has an invalid index and gives an empty text.
    return model_->index(row, 0).data().toString();
}

int FolderList::currentRow() const {
    return currentIndex().row();
}

void FolderList::setCurrentRow(int row) {
    setCurrentIndex(model_->index(row, 0));
}

QString FolderList::notice() const {
    return notice_->text();
}

void FolderList::showNotice(const QString& text) {
    notice_->showText(text);
}

void FolderList::keyPressEvent(QKeyEvent* event) {
    // Without a current entry Enter goes on to the base class like other keys.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex().isValid()) {
        openEntry(currentIndex());
        return;
    }
    QListView::keyPressEvent(event);
}

void FolderList::openEntry(const QModelIndex& index) {
    if (index.isValid()) {
        // The path is taken out as a text of its own before setPath resets the model, after which
        // the index no longer holds.
        setPath(index.data(kPathRole).toString());
    }
}

}  // namespace velmira
