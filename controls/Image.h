#pragma once

#include <QImage>
#include <QWidget>

namespace velmira {

// A windowless picture: it takes no input and is drawn over its container, and only within
// its inner area when the container is a picture box.
class Image : public QWidget {
    Q_OBJECT
public:
    explicit Image(QWidget* parent);
    void setPicture(const QImage& picture);
    const QImage& picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void noteCover();

    QImage picture_;
};

}  // namespace velmira
