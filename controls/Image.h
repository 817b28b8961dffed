#pragma once

#include <QImage>
#include <QWidget>

namespace velmira {

// A windowless picture: it takes no input and is drawn over its container.
class Image : public QWidget {
    Q_OBJECT
public:
    explicit Image(QWidget* parent);
    void setPicture(const QImage& picture);
    const QImage& picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage picture_;
};

}  // namespace velmira
