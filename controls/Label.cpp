/*
 * Sets up a label that ignores mouse and focus, clips it to its container again after each move or
 * resize, and wraps tooltip text as escaped markup.
 */
#include "controls/Label.h"

#include "controls/Windowless.h"

namespace velmira {

Label::Label(QWidget* parent, const QString& caption, const QColor& text, LabelBackground background,
             const QColor& backgroundColor)
    : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setText(caption);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setMargin(0);
    QPalette colors = palette();
    colors.setColor(QPalette::WindowText, text);
    colors.setColor(QPalette::Window, backgroundColor);
    setPalette(colors);
    // The background colour goes into the palette either way, but is filled in only for Opaque.
    setAutoFillBackground(background == LabelBackground::Opaque);
}

void Label::moveEvent(QMoveEvent* event) {
    QLabel::moveEvent(event);
    clipToContainer(*this);
}

void Label::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    clipToContainer(*this);
}

QString plainToolTip(const QString& text) {
    // Empty text stays empty; wrapped in the paragraph it would count as a tooltip and could show
    // a blank one.
    if (text.isEmpty()) {
        return {};
    }
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + text.toHtmlEscaped() +
           QStringLiteral("</p>");
}

}  // namespace velmira
