#pragma once

#include <QLabel>
#include <QString>

namespace velmira {

enum class LabelBackground { Opaque, Transparent };

// A windowless text: no focus, no input, drawn over its container and only within its
// inner area when the container is a picture box. Its caption is plain text, never markup.
class Label : public QLabel {
    Q_OBJECT
public:
    Label(QWidget* parent, const QString& caption, const QColor& text, LabelBackground background,
          const QColor& backgroundColor = Qt::black);

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

// A tooltip that shows text exactly as it is. The toolkit takes a tooltip that starts like markup
// as markup, so a file named "<img src=...>" would load a picture from wherever it points: the
// text goes in escaped, inside markup of our own that keeps its spaces and line breaks.
QString plainToolTip(const QString& text);

}  // namespace velmira
