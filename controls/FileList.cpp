/*
 * Shows the files of one folder that match a wildcard pattern, and presents them to screen
 * readers. Writing a path asks FolderSnapshot for a reading, which comes back at once or later
 * through a callback; take() adopts a reading, wait() empties the list until one comes, and
 * arrive() ends that wait. Each adopted snapshot goes through refill(), where match() turns it
 * into row indices. The model holds no rows of its own: it reads the list's snapshot and indices
 * by reference, so these change only inside the model's reset(). Clicks, keys and accessible
 * actions end in the same two signals, entryClicked() and entryActivated().
 */
#include "controls/FileList.h"

#include <QAbstractListModel>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QPointer>
#include <numeric>

#include "base/FileNames.h"
#include "base/Messages.h"
#include "base/SystemErrors.h"
#include "controls/FolderSnapshot.h"
#include "controls/Label.h"
#include "controls/ListNotice.h"
#include "controls/WaitingLabel.h"
#include "controls/Wildcards.h"

namespace velmira {

// The rows a list shows: its snapshot's files at the indices it matched. The text of a row is
// made only when the view asks for it, that is for the rows on screen.
class FileListModel : public QAbstractListModel {
public:
    FileListModel(QObject* parent, const std::shared_ptr<const FolderSnapshot>& snapshot,
                  const std::vector<std::uint32_t>& rows)
        : QAbstractListModel(parent), snapshot_(snapshot), rows_(rows) {}
    int rowCount(const QModelIndex& parent) const override {
        // The list is flat: only the invisible root has rows, and an entry has none beneath it.
        return parent.isValid() ? 0 : int(rows_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= int(rows_.size())) {
            return {};
        }
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
            return displayFileName(name(index.row()));
        }
        // A name cut at the list's edge can be read whole.
        if (role == Qt::ToolTipRole) {
            return plainToolTip(displayFileName(name(index.row())));
        }
        return {};
    }
    // Goes from row to file through rows_: with rows_ = {0, 2}, row 1 names the snapshot's file 2.
    // A row outside the list gives an empty text. That check also covers a list without a
    // snapshot, since rows_ is empty then and snapshot_ is not dereferenced.
    QString name(int row) const {
        return row >= 0 && row < int(rows_.size()) ? snapshot_->files().text(rows_[size_t(row)]) : QString();
    }
    // The view lets go of every row while change runs, and takes them afresh after.
    template <typename Change>
    void reset(Change change) {
        // beginResetModel() announces the reset before anything changes, and the accessible
        // entries are dropped on that signal; endResetModel() makes the view read the rows again.
        // Changing snapshot_ or rows_ outside this pair would leave the view with indexes for rows
        // that are gone.
        beginResetModel();
        change();
        endResetModel();
    }

private:
    // References to the list's own members, so a change there is seen here at once and without a
    // copy. The list must therefore make its changes through reset().
    const std::shared_ptr<const FolderSnapshot>& snapshot_;
    const std::vector<std::uint32_t>& rows_;
};

namespace {

// One entry of a file list as a screen reader meets it: its plain name, its place, whether it
// is selected and current, and the mouse's actions on it.
class FileItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    FileItemAccessible(FileList* list, int row) : list_(list), row_(row) {}

    // The list is held by a QPointer, so an entry that outlives it turns invalid rather than
    // dangling. A row past the end is invalid too, and the methods that look up the entry test
    // this first.
    bool isValid() const override { return list_ && row_ < list_->count(); }
    // An entry is a row and not a QObject, which is why FileListAccessible has to register it and
    // keep its id.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return list_ ? list_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(list_); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text kind) const override {
        return kind == QAccessible::Name && isValid() ? entry().data(Qt::AccessibleTextRole).toString()
                                                      : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid()) {
            return {};
        }
        // visualRect() answers in the viewport's coordinates, while accessibility works in screen
        // coordinates; only the corner needs mapping, as the size is the same in both.
        const QRect place = list_->visualRect(entry());
        return QRect(list_->viewport()->mapToGlobal(place.topLeft()), place.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.selectable = true;
        state.focusable = true;
        state.selected = list_->selectionModel()->isSelected(entry());
        // The current entry stays active when the list loses the keyboard; it counts as focused
        // only while the list has the focus as well.
        state.active = list_->selectionModel()->currentIndex() == entry();
        state.focused = state.active && list_->hasFocus();
        state.offscreen = !list_->viewport()->rect().intersects(list_->visualRect(entry()));
        state.invisible = !list_->isVisible();
        return state;
    }
    // The toolkit finds the actions through this cast; without it an entry would be readable but
    // could not be operated.
    void* interface_cast(QAccessible::InterfaceType kind) override {
        return kind == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override { return {pressAction(), doubleClickAction(), toggleAction()}; }
    QString localizedActionName(const QString& action) const override {
        if (action == doubleClickAction()) {
            return QStringLiteral("ダブルクリック");
        }
        return action == pressAction() ? QStringLiteral("クリック") : QStringLiteral("選択");
    }
    QString localizedActionDescription(const QString& action) const override {
        if (action == doubleClickAction()) {
            return QStringLiteral("ダブルクリックと同じ操作をします");
        }
        return action == pressAction() ? QStringLiteral("クリックと同じ操作をします")
                                       : QStringLiteral("このファイルを選んで現在の項目にします");
    }
    void doAction(const QString& action) override {
        if (!isValid()) {
            return;
        }
        // Press and double-click select the entry and raise the list's signal, as the mouse does.
        // Toggle only selects, so it raises neither entryClicked() nor entryActivated(). An
        // unknown action does nothing.
        if (action == pressAction()) {
            list_->clickEntry(row_);
        } else if (action == doubleClickAction()) {
            list_->doubleClickEntry(row_);
        } else if (action == toggleAction()) {
            list_->setSelectedIndex(row_);
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    static QString doubleClickAction() { return QStringLiteral("DoubleClick"); }

private:
    // Made afresh at each call, since a stored QModelIndex would not survive a reset of the model.
    QModelIndex entry() const { return list_->model()->index(row_, 0); }

    QPointer<FileList> list_;
    int row_;
};

// The list as a screen reader meets it: its entries are its children, made as they are asked
// for, and forgotten when the list refills.
class FileListAccessible : public QAccessibleWidget {
public:
    explicit FileListAccessible(FileList* list) : QAccessibleWidget(list, QAccessible::List) {}
    ~FileListAccessible() override { forgetEntries(); }

    int childCount() const override { return list()->count(); }
    // Makes an entry on the first request and registers it, which hands its ownership to the
    // toolkit; later requests for the same row find it by its id. The same row thus gives the same
    // interface until forgetEntries() runs. An index outside the list gives null.
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= list()->count()) {
            return nullptr;
        }
        if (const auto known = entries_.constFind(index); known != entries_.cend()) {
            return QAccessible::accessibleInterface(*known);
        }
        auto* entry = new FileItemAccessible(list(), index);
        entries_.insert(index, QAccessible::registerAccessibleInterface(entry));
        return entry;
    }
    // Searches only the entries made so far: an interface that child() did not hand out, or one
    // already forgotten, gives -1.
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (auto known = entries_.cbegin(); known != entries_.cend(); ++known) {
            if (QAccessible::accessibleInterface(known.value()) == child) {
                return known.key();
            }
        }
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const QModelIndex index = list()->indexAt(list()->viewport()->mapFromGlobal(QPoint(x, y)));
        return index.isValid() ? child(index.row()) : nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        const QModelIndex current = list()->selectionModel()->currentIndex();
        return list()->hasFocus() && current.isValid() ? child(current.row()) : nullptr;
    }

    // Deleting by id destroys the registered interface. The map is cleared with it, or child()
    // would go on looking up ids that no longer stand for anything.
    void forgetEntries() {
        for (const QAccessible::Id id : std::as_const(entries_)) {
            QAccessible::deleteAccessibleInterface(id);
        }
        entries_.clear();
    }

private:
    FileList* list() const { return static_cast<FileList*>(widget()); }

    // Row to registered id. Mutable because child() is const in the toolkit's interface and yet
    // has to remember what it makes.
    mutable QHash<int, QAccessible::Id> entries_;
};

// The toolkit offers every object's class name to each factory; null leaves the object to the
// others. The name is compared before the cast, which is valid only for a FileList.
QAccessibleInterface* fileListAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String(FileList::staticMetaObject.className()) && object &&
        object->isWidgetType()) {
        return new FileListAccessible(static_cast<FileList*>(object));
    }
    return nullptr;
}

// Asked before the toolkit's own, and before any list is made: the toolkit keeps the first
// interface it makes for a list, and a list raises accessible events while it is set up.
[[maybe_unused]] const bool installedAccessible = (QAccessible::installFactory(fileListAccessible), true);

}  // namespace

FileList::FileList(QWidget* parent)
    : QListView(parent),
      model_(new FileListModel(this, snapshot_, rows_)),
      notice_(new ListNotice(this)),
      waiting_(new WaitingLabel(this)) {
    setModel(model_);
    // The view measures one entry and takes its size for all, so laying out a long folder does not
    // ask for the text of every row.
    setUniformItemSizes(true);
    setEditTriggers(NoEditTriggers);
    setSelectionMode(SingleSelection);
    // A screen reader's entries stand for rows: a refill makes them anew.
    connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        // This runs while the old rows still stand. The cast gives null when another kind of
        // interface serves the list, and then there are no entries to forget.
        if (auto* readable = dynamic_cast<FileListAccessible*>(QAccessible::queryAccessibleInterface(this))) {
            readable->forgetEntries();
        }
    });
    connect(this, &QListView::clicked, this, [this] { emit entryClicked(); });
    connect(this, &QListView::doubleClicked, this, [this] { emit entryActivated(); });
}

FileList::~FileList() = default;

void FileList::setPath(const QString& path) {
    // Numbers the requests so that a late answer can be told from the awaited one. If folder A
    // waits as request 1 and folder B is set as request 2, A's answer finds 1 != 2 and is dropped.
    const std::uint64_t request = ++pathRequest_;
    const std::optional<FolderReading> reading =
        FolderSnapshot::request(path, this, [this, path, request](const FolderReading& answer) {
            if (request == pathRequest_) {
                arrive(path, answer);
            }
        });
    if (reading) {
        if (waiting_->waiting()) {
            // A folder that answers at once supersedes the one still awaited.
            arrive(path, *reading);
        } else {
            // No wait is under way, so the kept folder plays no part: a failure here leaves path,
            // rows and snapshot as they were.
            take(path, *reading);
        }
        return;
    }
    wait(path);
}

void FileList::wait(const QString& path) {
    // Only the first wait in a row keeps the folder to return to. If A is shown and B and then C
    // are awaited, A stays kept; keeping again at C would store B's path with no snapshot.
    if (!waiting_->waiting()) {
        keptPath_ = path_;
        keptSnapshot_ = snapshot_;
    }
    // The rows of the folder before are not offered under the new path.
    model_->reset([this] {
        snapshot_.reset();
        rows_.clear();
        matched_ = false;
    });
    path_ = path;
    notice_->clearText();
    waiting_->setWaiting(true);
}

// Ends a wait either way. On failure the kept snapshot and path come back, and the rows are
// matched anew because the pattern may have changed meanwhile; on success the kept snapshot is let
// go and the new one taken.
void FileList::arrive(const QString& path, const FolderReading& reading) {
    waiting_->setWaiting(false);
    if (!reading.snapshot) {
        model_->reset([this] {
            snapshot_ = std::move(keptSnapshot_);
            path_ = keptPath_;
            rows_.clear();
            matched_ = false;
        });
        refill();
        // Comes after the kept folder is back, so the notice names the folder that failed while
        // path() gives the one listed.
        reportFailure(path, reading.error);
    } else {
        keptSnapshot_.reset();
        take(path, reading);
    }
    keptPath_.clear();
}

void FileList::take(const QString& path, const FolderReading& reading) {
    if (!reading.snapshot) {
        reportFailure(path, reading.error);
        return;
    }
    std::shared_ptr<const FolderSnapshot> snapshot = reading.snapshot;
    // The same snapshot object means the folder's reading has not changed. matched_ then stays
    // set, and refill() can keep the rows if the pattern is the same too.
    if (snapshot != snapshot_) {
        model_->reset([&] {
            snapshot_ = std::move(snapshot);
            rows_.clear();
            // Old indices mean nothing in another snapshot. Without clearing this, refill() would
            // see an unchanged pattern and skip the matching.
            matched_ = false;
        });
    }
    path_ = path;
    notice_->clearText();
    refill();
}

void FileList::setPattern(const QString& pattern) {
    pattern_ = pattern;
    refill();
}

void FileList::reportFailure(const QString& path, int error) {
    notice_->showText(messages::folderUnreadable(shownPath(path), systemReason(error, ReadTarget::Folder)));
}

void FileList::refill() {
    if (!matched_ || matchedPattern_ != pattern_) {
        model_->reset([this] { match(); });
        return;
    }
    // The same files matched with the same pattern give the same rows: the list starts afresh
    // on them, without its selection, as after any refill.
    model_->reset([] {});
}

// Writes rows_, so it must run inside the model's reset(). Without a snapshot, as during a wait,
// it leaves no rows.
void FileList::match() {
    const WildcardPattern wildcards(pattern_);
    const size_t files = snapshot_ ? snapshot_->files().size() : 0;
    rows_.resize(files);
    if (wildcards.matchesEverything()) {
        std::iota(rows_.begin(), rows_.end(), std::uint32_t(0));
    } else if (files != 0) {
        const NameTable& table = snapshot_->files();
        size_t kept = 0;
        for (size_t index = 0; index < files; ++index) {
            // Writes each index to the next free slot and moves on only if the name matches. If
            // files 0 and 2 of four match, the slots become 0, then 1, which 2 overwrites, then 3,
            // which resize(2) cuts off, leaving {0, 2}. kept never passes index, so the write
            // stays in range, and the snapshot's order is kept.
            rows_[kept] = std::uint32_t(index);
            kept += wildcards.matchesKey(table.key(index)) ? 1 : 0;
        }
        rows_.resize(kept);
    }
    matchedPattern_ = pattern_;
    matched_ = true;
}

void FileList::clickEntry(int index) {
    // Selects before the signal, so that a receiver asking selectedFileName() gets this entry.
    setSelectedIndex(index);
    emit entryClicked();
}

void FileList::doubleClickEntry(int index) {
    setSelectedIndex(index);
    emit entryActivated();
}

bool FileList::waiting() const {
    return waiting_->waiting();
}

int FileList::count() const {
    return int(rows_.size());
}

QString FileList::fileName(int index) const {
    return model_->name(index);
}

QStringList FileList::fileNames() const {
    QStringList names;
    names.reserve(qsizetype(rows_.size()));
    for (int row = 0; row < int(rows_.size()); ++row) {
        names.append(model_->name(row));
    }
    return names;
}

QString FileList::selectedFileName() const {
    const QModelIndex current = selectionModel()->currentIndex();
    // Current and selected are separate in the toolkit: a Ctrl-click can deselect an entry that
    // stays current, and that gives an empty name.
    if (!current.isValid() || !selectionModel()->isSelected(current)) {
        return {};
    }
    return model_->name(current.row());
}

void FileList::setSelectedIndex(int index) {
    // An index outside the rows gives an invalid model index, which stands for no entry.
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
        // Enter ends here even with no current entry, and does not go on to the base class.
        return;
    }
    // The base class moves the current entry without raising clicked(), so a move is found by
    // comparing before and after. A key that moves nothing, such as Down on the last row, raises
    // nothing.
    const QModelIndex before = selectionModel()->currentIndex();
    QListView::keyPressEvent(event);
    if (selectionModel()->currentIndex() != before) {
        emit entryClicked();
    }
}

}  // namespace velmira
