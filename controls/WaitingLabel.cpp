/*
 * Keeps the label's visibility and the list's accessible description in step with one waiting
 * flag, which starts false with the label hidden.
 */
#include "controls/WaitingLabel.h"

#include <QAbstractItemView>

#include "base/Messages.h"

namespace velmira {

WaitingLabel::WaitingLabel(QAbstractItemView* list)
    : QLabel(messages::loading(), list->viewport()), list_(list) {
    setTextFormat(Qt::PlainText);
    setAccessibleName(messages::loading());
    setMargin(2);
    move(0, 0);
    adjustSize();
    hide();
}

void WaitingLabel::setWaiting(bool waiting) {
    if (waiting == waiting_) {
        return;
    }
    waiting_ = waiting;
    setVisible(waiting);
    if (waiting) {
        list_->setAccessibleDescription(messages::loading());
    } else if (list_->accessibleDescription() == messages::loading()) {
        // Cleared only while it is still the loading text, so a description set meanwhile
        // survives.
        list_->setAccessibleDescription({});
    }
}

}  // namespace velmira
