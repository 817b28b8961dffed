#pragma once

#include <QLabel>

namespace velmira {

enum class LabelBackground { Opaque, Transparent };

// A windowless text: no focus, no input, drawn over its container and only within its
// inner area when the container is a picture box.
class Label : public QLabel {
    Q_OBJECT
public:
    Label(QWidget* parent, const QString& caption, const QColor& text, LabelBackground background,
          const QColor& backgroundColor = Qt::black);

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

}  // namespace velmira
