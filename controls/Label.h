#pragma once

#include <QLabel>

namespace velmira {

enum class LabelBackground { Opaque, Transparent };

// A windowless text: no focus, no input, drawn over its container.
class Label : public QLabel {
    Q_OBJECT
public:
    Label(QWidget* parent, const QString& caption, const QColor& text, LabelBackground background,
          const QColor& backgroundColor = Qt::black);
};

}  // namespace velmira
