#pragma once

#include <QLabel>

class QAbstractItemView;

namespace velmira {

// "読み込み中…" at the top of a list whose folder has not answered yet: on the screen, and as
// the list's description for a screen reader.
class WaitingLabel : public QLabel {
    Q_OBJECT
public:
    explicit WaitingLabel(QAbstractItemView* list);

    bool waiting() const { return waiting_; }
    void setWaiting(bool waiting);

private:
    QAbstractItemView* list_;
    bool waiting_ = false;
};

}  // namespace velmira
