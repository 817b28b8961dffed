/*
 * Draws a push button in two steps, the style's frame first and then the caption with word wrap,
 * and turns each click into a signal carrying the button's index.
 */
#include "controls/CommandButton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace velmira {

CommandButton::CommandButton(QWidget* parent, const QString& caption, Integer index)
    : QPushButton(caption, parent), index_(index) {
    connect(this, &QPushButton::clicked, this, [this] { emit clickedElement(index_); });
}

void CommandButton::paintEvent(QPaintEvent*) {
    QStyleOptionButton option;
    initStyleOption(&option);
    // The style would otherwise draw the caption too, under the wrapped one.
    option.text.clear();
    QStylePainter painter(this);
    painter.drawControl(QStyle::CE_PushButton, option);
    const QRect area = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, text());
}

}  // namespace velmira
