#include "controls/FolderList.h"

#include <QDir>
#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "controls/FileNames.h"
#include "controls/Messages.h"

namespace velmira {

namespace {

constexpr int kPathRole = Qt::UserRole + 1;
constexpr int kDepthRole = Qt::UserRole + 2;
constexpr int kIndentPerLevel = 8;

// Entries are indented by their depth in the drawing, not by spaces in their text, so that
// typing a folder's first letters finds it.
class IndentingDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem shifted(option);
        shifted.rect.adjust(index.data(kDepthRole).toInt() * kIndentPerLevel, 0, 0, 0);
        QStyledItemDelegate::paint(painter, shifted, index);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return QStyledItemDelegate::sizeHint(option, index) + QSize(index.data(kDepthRole).toInt() * kIndentPerLevel, 0);
    }
};

QString absolute(const QString& path) {
    if (path.startsWith(QLatin1Char('/'))) {
        return QDir::cleanPath(path);
    }
    return QDir::cleanPath(joinPath(currentWorkingFolder(), path));
}

// Names in the order a user reads them: letters without regard to case, then exact text.
bool byName(const QString& left, const QString& right) {
    const int folded = left.compare(right, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : left < right;
}

}  // namespace

namespace {

constexpr int kNoticeMargin = 2;

// Lays the text out in lines of the width, breaking at words where it can and anywhere where
// it must; gives the height the lines take.
qreal layOut(QTextLayout& layout, qreal width) {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal height = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    return height;
}

}  // namespace

ListNotice::ListNotice(QAbstractScrollArea* list) : QWidget(list), list_(list) {
    list->installEventFilter(this);
    hide();
}

void ListNotice::showText(const QString& text) {
    text_ = text;
    setAccessibleName(text);
    list_->setToolTip(text);
    list_->setAccessibleDescription(text);
    place();
    show();
    raise();
    update();
}

void ListNotice::clearText() {
    if (text_.isEmpty()) {
        return;
    }
    text_.clear();
    setAccessibleName({});
    list_->setToolTip({});
    list_->setAccessibleDescription({});
    hide();
}

bool ListNotice::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_ && event->type() == QEvent::Resize && !text_.isEmpty()) {
        place();
    }
    return QWidget::eventFilter(watched, event);
}

void ListNotice::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0x60, 0x10, 0x10));
    painter.setPen(Qt::yellow);
    QTextLayout layout(text_, font(), this);
    layOut(layout, width() - 2 * kNoticeMargin);
    layout.draw(&painter, QPointF(kNoticeMargin, kNoticeMargin));
}

void ListNotice::place() {
    const int frame = list_->frameWidth();
    const int width = std::max(1, list_->width() - 2 * frame);
    QTextLayout layout(text_, font(), this);
    const int needed =
        int(std::ceil(layOut(layout, std::max(1, width - 2 * kNoticeMargin)))) + 2 * kNoticeMargin;
    const int height = std::min(needed, std::max(1, list_->height() - 2 * frame));
    setGeometry(frame, list_->height() - frame - height, width, height);
}

FolderList::FolderList(QWidget* parent) : QListWidget(parent), notice_(new ListNotice(this)) {
    setItemDelegate(new IndentingDelegate(this));
    connect(this, &QListWidget::itemDoubleClicked, this, &FolderList::openEntry);
}

void FolderList::setPath(const QString& path) {
    const QString clean = absolute(path);
    if (clean == path_) {
        return;
    }
    FolderReading reading = readFolder(clean, EntryKind::Folder);
    if (reading.error != 0) {
        showNotice(messages::folderUnreadable(displayFileName(clean), failureReason(reading.error)));
        return;
    }
    QStringList subfolders = std::move(reading.names);
    std::sort(subfolders.begin(), subfolders.end(), byName);
    notice_->clearText();
    path_ = clean;
    fill(clean, subfolders);
    emit changed();
}

QString FolderList::notice() const {
    return notice_->text();
}

void FolderList::showNotice(const QString& text) {
    notice_->showText(text);
}

void FolderList::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentItem()) {
        openEntry(currentItem());
        return;
    }
    QListWidget::keyPressEvent(event);
}

void FolderList::openEntry(QListWidgetItem* item) {
    if (item) {
        setPath(item->data(kPathRole).toString());
    }
}

void FolderList::fill(const QString& path, const QStringList& subfolders) {
    setUpdatesEnabled(false);
    clear();
    QStringList chain{QStringLiteral("/")};
    for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        chain.append(joinPath(chain.last(), part));
    }
    auto add = [this](int depth, const QString& name, const QString& target) {
        auto* item = new QListWidgetItem(displayFileName(name), this);
        item->setData(kPathRole, target);
        item->setData(kDepthRole, depth);
        return item;
    };
    QListWidgetItem* current = nullptr;
    for (int depth = 0; depth < chain.size(); ++depth) {
        const QString& ancestor = chain[depth];
        current = add(depth, depth == 0 ? ancestor : ancestor.section(QLatin1Char('/'), -1), ancestor);
    }
    for (const QString& name : subfolders) {
        add(int(chain.size()), name, joinPath(path, name));
    }
    setCurrentItem(current);
    setUpdatesEnabled(true);
}

}  // namespace velmira
