#include "media/StatusLine.h"

#include <QPainter>
#include <QTextLayout>

#include "controls/AccessibleText.h"
#include "controls/Label.h"

namespace velmira {

namespace {

QFont atPixels(QFont font, int pixels) {
    font.setPixelSize(pixels);
    return font;
}

// Lays text out into width; the height it takes, with its lines placed.
qreal layOut(QTextLayout& layout, qreal width) {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const qreal leading = QFontMetricsF(layout.font()).leading();
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height() + std::max<qreal>(leading, 0);
    }
    layout.endLayout();
    return height;
}

}  // namespace

StatusLine::StatusLine(QWidget* parent) : QLabel(parent) {
    registerSpokenText(staticMetaObject.className(), SpokenRole::Status);
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
}

QString StatusLine::bareName(const QString& path) {
    QString name = path;
    const bool folder = name.size() > 1 && name.endsWith(QLatin1Char('/'));
    if (folder) {
        name.chop(1);
    }
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    if (slash >= 0 && slash + 1 < name.size()) {
        name = name.mid(slash + 1);
    }
    return folder ? name + QLatin1Char('/') : name;
}

QString StatusLine::elideMiddle(const QString& name, int length) {
    if (name.size() <= length) {
        return name;
    }
    const int kept = std::max(length - 1, 2);
    const int tail = kept / 2;
    return name.left(kept - tail) + QStringLiteral("…") + name.right(tail);
}

void StatusLine::showMessage(const FileMessage& message, const QString& path) {
    message_ = message;
    path_ = path;
    fullText_ = message(path);
    setToolTip(plainToolTip(fullText_));
    // QWidget raises the change of the description, QLabel that of its name (its text); the
    // announcement carries the new words to a screen reader.
    setAccessibleDescription(fullText_);
    const QString before = text();
    fit();
    announceText(this, before, text());
    emit messageShown(text());
}

bool StatusLine::fits(const QString& text, int pixels) const {
    QTextLayout layout(text, atPixels(font(), pixels));
    return layOut(layout, contentsRect().width()) <= contentsRect().height();
}

void StatusLine::fit() {
    if (!message_) {
        return;
    }
    const QString name = bareName(path_);
    QString shown = message_(name);
    int pixels = kLargestPixels;
    // Before the line has its size (the panel not yet shown) there is nothing to fit.
    if (!contentsRect().isEmpty()) {
        while (pixels > kSmallestPixels && !fits(shown, pixels)) {
            --pixels;
        }
        // The reason stays whole: a name too long for the line loses its middle.
        for (int length = int(name.size()) - 1; length >= 3 && !fits(shown, pixels); --length) {
            shown = message_(elideMiddle(name, length));
        }
    }
    pixels_ = pixels;
    if (text() != shown) {
        setText(shown);
    }
    update();
}

void StatusLine::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    fit();
}

void StatusLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    QTextLayout layout(text(), atPixels(font(), pixels_));
    const qreal height = layOut(layout, contentsRect().width());
    // Short messages sit in the middle of the room, long ones fill it from the top.
    const qreal top = contentsRect().top() + std::max<qreal>(0, (contentsRect().height() - height) / 2);
    layout.draw(&painter, QPointF(contentsRect().left(), top));
}

StatusMark::StatusMark(QWidget* parent, const QString& mark, const QString& note) : QLabel(parent) {
    registerSpokenText(staticMetaObject.className(), SpokenRole::Status);
    setTextFormat(Qt::PlainText);
    setText(mark);
    setAccessibleName(note);
    setToolTip(plainToolTip(note));
    hide();
}

void StatusMark::showOnce() {
    if (isHidden()) {
        show();
        announceText(this, {}, accessibleName());
    }
}

}  // namespace velmira
