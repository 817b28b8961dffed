#pragma once

#include <QPushButton>

#include "base/Numeric.h"

namespace velmira {

// A push button that is one element of an indexed control array: a click passes its index.
class CommandButton : public QPushButton {
    Q_OBJECT
public:
    CommandButton(QWidget* parent, const QString& caption, Integer index);
    Integer index() const { return index_; }

signals:
    void clickedElement(velmira::Integer index);

protected:
    // The caption wraps onto more lines when the button is narrower than it.
    void paintEvent(QPaintEvent* event) override;

private:
    Integer index_;
};

}  // namespace velmira
