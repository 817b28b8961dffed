#pragma once

#include <QPushButton>
#include <QStyleOptionButton>
#include <memory>
#include <optional>

#include "base/Numeric.h"
#include "controls/ButtonFace.h"

class QStylePainter;

namespace velmira {

// A push button that is one element of an indexed control array: a click passes its index.
class CommandButton : public QPushButton {
    Q_OBJECT
public:
    CommandButton(QWidget* parent, const QString& caption, Integer index);
    ~CommandButton() override;
    Integer index() const { return index_; }

    // The first paint shows `stored` instead of drawing the button when it was kept for the
    // setting the button is drawn in then: its caption is not laid out, so the fonts need not
    // be loaded yet. settleFace() then draws the button as it is, repaints it when that looks
    // otherwise, and keeps at `path` what the first paint showed or should have shown,
    // unless the file holds that already.
    void showFaceFirst(const QString& path, std::optional<ButtonFace> stored);
    void settleFace();

signals:
    void clickedElement(velmira::Integer index);

protected:
    // The caption wraps onto more lines when the button is narrower than it.
    void paintEvent(QPaintEvent* event) override;

private:
    struct FirstFace;
    enum class FirstPaint { Shown, NotShown };

    FirstPaint paintFirstFace(const QStyleOptionButton& option);
    void drawFace(QStylePainter& painter, QStyleOptionButton option);
    QSize deviceSize() const;
    QImage faceImage(const QStyleOptionButton& option, QColor background);
    QByteArray settingOf(const QStyleOptionButton& option, QColor background) const;
    std::optional<QColor> plainBackground() const;

    Integer index_;
    std::unique_ptr<FirstFace> firstFace_;
};

}  // namespace velmira
