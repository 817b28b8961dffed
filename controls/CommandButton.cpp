#include "controls/CommandButton.h"

namespace velmira {

CommandButton::CommandButton(QWidget* parent, const QString& caption, Integer index)
    : QPushButton(caption, parent), index_(index) {
    connect(this, &QPushButton::clicked, this, [this] { emit clickedElement(index_); });
}

}  // namespace velmira
