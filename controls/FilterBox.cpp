#include "controls/FilterBox.h"

#include <QLineEdit>

namespace velmira {

FilterBox::FilterBox(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    setInsertPolicy(NoInsert);
    // Completion would add to what the user typed, and each edit must filter with exactly the
    // text typed so far.
    setCompleter(nullptr);
    setDuplicatesEnabled(true);
    // textEdited comes for the user's edits only (typing, deleting, pasting): a pick from the
    // list and text set by the program do not raise it.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { emit changed(); });
}

QString FilterBox::text() const {
    return currentText();
}

void FilterBox::setText(const QString& text) {
    if (text == currentText()) {
        return;
    }
    setEditText(text);
    emit changed();
}

void FilterBox::appendEntry(const QString& entry) {
    const QString keep = currentText();
    addItem(entry);
    setEditText(keep);
}

}  // namespace velmira
