#include "controls/FolderList.h"

#include <QDir>
#include <QKeyEvent>

namespace velmira {

namespace {
constexpr int kPathRole = Qt::UserRole + 1;
}

FolderList::FolderList(QWidget* parent) : QListWidget(parent) {
    connect(this, &QListWidget::itemDoubleClicked, this, &FolderList::openEntry);
}

void FolderList::setPath(const QString& path) {
    const QString clean = QDir::cleanPath(path);
    if (clean == path_) {
        return;
    }
    path_ = clean;
    refill();
    emit changed();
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

void FolderList::refill() {
    clear();
    QStringList chain;
    QDir walk(path_);
    chain.prepend(walk.absolutePath());
    while (walk.cdUp()) {
        chain.prepend(walk.absolutePath());
    }
    int depth = 0;
    for (const QString& ancestor : chain) {
        const QString name = ancestor == QLatin1String("/") ? ancestor : QDir(ancestor).dirName();
        auto* item = new QListWidgetItem(QString(depth * 2, QLatin1Char(' ')) + name, this);
        item->setData(kPathRole, ancestor);
        ++depth;
    }
    const QStringList subfolders =
        QDir(path_).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : subfolders) {
        auto* item = new QListWidgetItem(QString(depth * 2, QLatin1Char(' ')) + name, this);
        item->setData(kPathRole, QDir(path_).filePath(name));
    }
}

}  // namespace velmira
