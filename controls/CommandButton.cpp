#include "controls/CommandButton.h"

#include <QGuiApplication>
#include <QPainter>
#include <QStylePainter>

namespace velmira {

// What the first paint showed, and what it was shown in, until settleFace().
struct CommandButton::FirstFace {
    enum class Shown { Nothing, Stored, Drawn };

    QString path;
    std::optional<ButtonFace> stored;
    Shown shown = Shown::Nothing;
    QStyleOptionButton option;
    QColor background;
    ButtonFace drawn;
};

CommandButton::CommandButton(QWidget* parent, const QString& caption, Integer index)
    : QPushButton(caption, parent), index_(index) {
    connect(this, &QPushButton::clicked, this, [this] { emit clickedElement(index_); });
}

CommandButton::~CommandButton() = default;

void CommandButton::showFaceFirst(const QString& path, std::optional<ButtonFace> stored) {
    firstFace_ = std::make_unique<FirstFace>();
    firstFace_->path = path;
    firstFace_->stored = std::move(stored);
}

void CommandButton::settleFace() {
    const std::unique_ptr<FirstFace> first = std::move(firstFace_);
    if (!first || first->shown == FirstFace::Shown::Nothing) {
        return;
    }
    if (first->shown == FirstFace::Shown::Stored) {
        first->drawn.pixels = faceImage(first->option, first->background);
        // The toolkit compares the pixels, whatever ratio each picture is marked with.
        if (first->drawn.pixels == first->stored->pixels) {
            return;
        }
        // The fonts, or the way they are drawn, changed since the face was kept.
        update();
    }
    (void)writeButtonFace(first->path, first->drawn);
}

void CommandButton::paintEvent(QPaintEvent*) {
    QStyleOptionButton option;
    initStyleOption(&option);
    if (firstFace_ && firstFace_->shown == FirstFace::Shown::Nothing &&
        paintFirstFace(option) == FirstPaint::Shown) {
        return;
    }
    QStylePainter painter(this);
    drawFace(painter, option);
}

CommandButton::FirstPaint CommandButton::paintFirstFace(const QStyleOptionButton& option) {
    const std::optional<QColor> background = plainBackground();
    if (!background) {
        // Under a background that is not one colour, a face would not show what lies under
        // the button's rounded corners.
        firstFace_.reset();
        return FirstPaint::NotShown;
    }
    FirstFace& first = *firstFace_;
    first.option = option;
    first.background = *background;
    first.drawn.setting = settingOf(option, *background);
    QImage shown;
    if (first.stored && first.stored->setting == first.drawn.setting &&
        first.stored->pixels.size() == deviceSize()) {
        shown = first.stored->pixels;
        shown.setDevicePixelRatio(devicePixelRatioF());
        first.shown = FirstFace::Shown::Stored;
    } else {
        // Drawn into a picture first, so that what the first paint showed can be kept.
        first.drawn.pixels = faceImage(option, *background);
        shown = first.drawn.pixels;
        first.shown = FirstFace::Shown::Drawn;
    }
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), shown);
    return FirstPaint::Shown;
}

void CommandButton::drawFace(QStylePainter& painter, QStyleOptionButton option) {
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);
    const QRect area = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, text());
}

QSize CommandButton::deviceSize() const {
    return (QSizeF(size()) * devicePixelRatioF()).toSize();
}

QImage CommandButton::faceImage(const QStyleOptionButton& option, QColor background) {
    QImage pixels(deviceSize(), QImage::Format_RGB32);
    pixels.setDevicePixelRatio(devicePixelRatioF());
    pixels.fill(background);
    QStylePainter painter(&pixels, this);
    drawFace(painter, option);
    return pixels;
}

// Everything the face depends on that is known before the fonts are loaded. How the fonts
// themselves draw is not in it: settleFace() finds that out once they are loaded.
QByteArray CommandButton::settingOf(const QStyleOptionButton& option, QColor background) const {
    QString setting;
    const auto add = [&setting](const char* name, const QString& value) {
        setting += QLatin1String(name) + QLatin1Char(' ') + value + QLatin1Char('\n');
    };
    add("toolkit", QString::fromLatin1(qVersion()));
    add("platform", QGuiApplication::platformName());
    add("style", style()->name());
    add("font", font().toString());
    add("dpi", QStringLiteral("%1 %2").arg(logicalDpiX()).arg(logicalDpiY()));
    add("ratio", QString::number(devicePixelRatioF()));
    add("size", QStringLiteral("%1 %2").arg(width()).arg(height()));
    add("direction", QString::number(int(option.direction)));
    add("state", QString::number(uint(option.state), 16));
    add("features", QString::number(uint(option.features), 16));
    add("caption", text());
    QString colors;
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        for (int role = 0; role < int(QPalette::NColorRoles); ++role) {
            colors += QString::number(palette().color(group, QPalette::ColorRole(role)).rgba(), 16) +
                      QLatin1Char(' ');
        }
    }
    add("palette", colors);
    add("background", QString::number(background.rgba(), 16));
    return setting.toUtf8();
}

std::optional<QColor> CommandButton::plainBackground() const {
    const QWidget* parent = parentWidget();
    if (!parent || isWindow() || autoFillBackground() || !parent->autoFillBackground()) {
        return std::nullopt;
    }
    const QBrush brush = parent->palette().brush(parent->backgroundRole());
    if (brush.style() != Qt::SolidPattern || brush.color().alpha() != 255) {
        return std::nullopt;
    }
    return brush.color();
}

}  // namespace velmira
