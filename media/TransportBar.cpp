#include "media/TransportBar.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QStyle>
#include <utility>

#include "base/Messages.h"

namespace velmira {

namespace {

enum class ClockHours { Shown, Left };

QString clock(std::int64_t ms, ClockHours hours) {
    const std::int64_t seconds = std::max<std::int64_t>(ms, 0) / 1000;
    const QLatin1Char zero('0');
    if (hours == ClockHours::Left) {
        return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, zero);
    }
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, zero)
        .arg(seconds % 60, 2, 10, zero);
}

}  // namespace

QString TransportBar::timeText(std::int64_t positionMs, std::int64_t lengthMs) {
    // Both sides read alike, so the position lines up with the length it is part of.
    constexpr std::int64_t kHourMs = std::int64_t(3600) * 1000;
    const ClockHours hours = std::max(positionMs, lengthMs) >= kHourMs ? ClockHours::Shown : ClockHours::Left;
    return clock(positionMs, hours) + QStringLiteral(" / ") + clock(lengthMs, hours);
}

TransportBar::TransportBar(QWidget* parent)
    : QWidget(parent),
      status_(new StatusLine(this)),
      time_(new QLabel(this)),
      silent_(new StatusMark(this, messages::silentMark(), messages::silentPlayback())) {
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    const struct {
        QStyle::StandardPixmap icon;
        const char* name;
        void (TransportBar::*pressed)();
    } entries[] = {
        {QStyle::SP_MediaSkipBackward, "最初に戻る", &TransportBar::backPressed},
        {QStyle::SP_MediaPlay, "再生", &TransportBar::playPressed},
        {QStyle::SP_MediaPause, "一時停止", &TransportBar::pausePressed},
        {QStyle::SP_MediaStop, "停止", &TransportBar::stopPressed},
    };
    for (const auto& entry : entries) {
        QToolButton* button = addButton(entry.name);
        connect(button, &QToolButton::clicked, this, entry.pressed);
        buttons->addWidget(button);
        waitingForIcons_.emplace_back(button, entry.icon);
    }
    // The buttons keep their places when the time below them grows wider (an hour, the mark).
    buttons->addStretch();

    // The line fits its text to its size, and laying Japanese text out (finding the faces
    // that have its glyphs) costs more than building the whole window: until the layout
    // gives the line its size, when the bar is first shown, there is nothing to fit.
    status_->resize(0, 0);
    status_->setObjectName(QStringLiteral("playerStatus"));
    time_->setObjectName(QStringLiteral("playerTime"));
    time_->setTextFormat(Qt::PlainText);
    time_->setAlignment(Qt::AlignCenter);
    QFont small = font();
    small.setPixelSize(11);
    time_->setFont(small);
    time_->setToolTip(QStringLiteral("経過時間 / 全体の長さ"));
    showTime(0, 0);
    silent_->setObjectName(QStringLiteral("playerSilent"));
    silent_->setFont(small);
    auto* timeRow = new QHBoxLayout;
    timeRow->setContentsMargins(0, 0, 0, 0);
    timeRow->setSpacing(2);
    timeRow->addStretch();
    timeRow->addWidget(time_);
    timeRow->addWidget(silent_);
    timeRow->addStretch();

    // The buttons and the time take what they need on the left; the status line, which
    // may need several lines, has the whole height beside them.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(1, 1, 1, 1);
    grid->setHorizontalSpacing(3);
    grid->setVerticalSpacing(0);
    grid->addLayout(buttons, 0, 0);
    grid->addLayout(timeRow, 1, 0);
    grid->addWidget(status_, 0, 1, 2, 1);
    grid->setColumnStretch(1, 1);
}

QToolButton* TransportBar::addButton(const char* name) {
    auto* button = new QToolButton(this);
    button->setIconSize(QSize(14, 14));
    button->setFixedSize(20, 20);
    button->setToolTip(QString::fromUtf8(name));
    button->setAccessibleName(QString::fromUtf8(name));
    button->setAutoRaise(true);
    return button;
}

// The style looks its icons up in the icon theme, which costs more than building the bar: the
// buttons get them when the bar is first shown, not while the window starts.
void TransportBar::showEvent(QShowEvent* event) {
    for (const auto& [button, icon] : std::exchange(waitingForIcons_, {})) {
        button->setIcon(style()->standardIcon(QStyle::StandardPixmap(icon)));
    }
    QWidget::showEvent(event);
}

void TransportBar::showSilentMark() {
    silent_->showOnce();
}

void TransportBar::showTime(std::int64_t positionMs, std::int64_t lengthMs) {
    // Each report asks; the text changes once a second.
    const QString text = timeText(positionMs, lengthMs);
    if (text != time_->text()) {
        time_->setText(text);
    }
}

}  // namespace velmira
