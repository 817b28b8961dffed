#pragma once

#include <QComboBox>

namespace velmira {

// An editable text with a drop-down list of entries. changed() is raised at once for every
// edit the user makes and for text set by the program; choosing an entry from the list puts it
// into the text without raising it. Typed texts are not added to the list.
class FilterBox : public QComboBox {
    Q_OBJECT
public:
    explicit FilterBox(QWidget* parent);

    QString text() const;
    // Raises changed() when the text becomes another one.
    void setText(const QString& text);
    void appendEntry(const QString& entry);

signals:
    void changed();
};

}  // namespace velmira
