#include "controls/ListNotice.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <utility>

#include "controls/AccessibleText.h"
#include "controls/Label.h"

namespace velmira {

namespace {

constexpr int kNoticeMargin = 2;

// The room a scroll area keeps for its entries is protected; a member pointer named through a
// class of our own reaches it on any scroll area.
struct ViewportMargins : QAbstractScrollArea {
    static void set(QAbstractScrollArea& area, int bottom) {
        void (QAbstractScrollArea::*setMargins)(int, int, int, int) = &ViewportMargins::setViewportMargins;
        (area.*setMargins)(0, 0, 0, bottom);
    }
};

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
    registerSpokenText(staticMetaObject.className(), SpokenRole::Alert);
    list->installEventFilter(this);
    hide();
}

void ListNotice::showText(const QString& text) {
    const QString before = std::exchange(text_, text);
    setAccessibleName(text);
    list_->setToolTip(plainToolTip(text));
    list_->setAccessibleDescription(text);
    place();
    show();
    raise();
    update();
    announceText(this, before, text);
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
    keepEntriesAbove();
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

// Measures against the current geometry, so the answer holds for the last place().
bool ListNotice::showsWholeText() const {
    QTextLayout layout(text_, font());
    return std::ceil(layOut(layout, std::max(1, width() - 2 * kNoticeMargin))) + 2 * kNoticeMargin <=
           height();
}

void ListNotice::place() {
    const int frame = list_->frameWidth();
    const int width = std::max(1, list_->width() - 2 * frame);
    QTextLayout layout(text_, font(), this);
    const int needed =
        int(std::ceil(layOut(layout, std::max(1, width - 2 * kNoticeMargin)))) + 2 * kNoticeMargin;
    const int height = std::min(needed, std::max(1, list_->height() - 2 * frame));
    setGeometry(frame, list_->height() - frame - height, width, height);
    keepEntriesAbove();
}

void ListNotice::keepEntriesAbove() {
    // The entries end above the notice, so the list scrolls its last rows into view; a list
    // may carry two notices (its own, and the viewer's), and the taller one that shows counts.
    int room = 0;
    for (const ListNotice* notice : list_->findChildren<ListNotice*>(Qt::FindDirectChildrenOnly)) {
        if (!notice->text_.isEmpty()) {
            room = std::max(room, notice->height());
        }
    }
    ViewportMargins::set(*list_, room);
}

}  // namespace velmira
