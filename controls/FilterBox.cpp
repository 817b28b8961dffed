#include "controls/FilterBox.h"

#include <QLineEdit>

namespace velmira {

FilterBox::FilterBox(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    setInsertPolicy(NoInsert);
    // textEdited comes for typing only: a pick from the list, or text set by the program,
    // does not raise it.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { emit changed(); });
}

QString FilterBox::text() const { return currentText(); }

void FilterBox::setText(const QString& text) {
    setEditText(text);
    emit changed();
}

void FilterBox::appendEntry(const QString& entry) {
    const QString keep = currentText();
    addItem(entry);
    setEditText(keep);
}

}  // namespace velmira
