#include "media/PlayerControl.h"

#include <QHBoxLayout>
#include <QStyle>
#include <QVBoxLayout>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include "controls/FileNames.h"
#include "controls/Messages.h"
#include "controls/PictureBox.h"

namespace velmira {

PlayerControl::PlayerControl(QWidget* parent, AudioOutput audio)
    : QWidget(parent),
      engine_(std::make_unique<GstEngine>(static_cast<MediaEngineListener&>(*this), audio)),
      backButton_(new QToolButton(this)),
      playButton_(new QToolButton(this)),
      pauseButton_(new QToolButton(this)),
      stopButton_(new QToolButton(this)),
      status_(new QLabel(this)) {
    const struct {
        QToolButton* button;
        QStyle::StandardPixmap icon;
        const char* name;
    } buttons[] = {
        {backButton_, QStyle::SP_MediaSkipBackward, "最初に戻る"},
        {playButton_, QStyle::SP_MediaPlay, "再生"},
        {pauseButton_, QStyle::SP_MediaPause, "一時停止"},
        {stopButton_, QStyle::SP_MediaStop, "停止"},
    };
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    for (const auto& entry : buttons) {
        entry.button->setIcon(style()->standardIcon(entry.icon));
        entry.button->setToolTip(QString::fromUtf8(entry.name));
        entry.button->setAccessibleName(QString::fromUtf8(entry.name));
        entry.button->setAutoRaise(true);
        row->addWidget(entry.button);
    }
    row->addStretch();
    status_->setTextFormat(Qt::PlainText);
    status_->setAccessibleName(QStringLiteral("状態"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);
    column->addLayout(row);
    column->addWidget(status_);
    setStatus(messages::nothingOpen());

    connect(backButton_, &QToolButton::clicked, this, [this] { raise(PlayerEvent::BackToStart, {0}); });
    connect(stopButton_, &QToolButton::clicked, this, [this] { raise(PlayerEvent::Stop, {0}); });
    connect(playButton_, &QToolButton::clicked, this, [this] { runCommand(QStringLiteral("play")); });
    connect(pauseButton_, &QToolButton::clicked, this, [this] { runCommand(QStringLiteral("pause")); });
    connect(&positionReports_, &QTimer::timeout, this, [this] { raise(PlayerEvent::PositionReport); });
}

PlayerControl::~PlayerControl() = default;

EngineState PlayerControl::engineState() const { return engine_->state(); }

QString PlayerControl::statusText() const { return status_->text(); }

void PlayerControl::setStatus(const QString& text) { status_->setText(text); }

void PlayerControl::raise(PlayerEvent event, const QVariantList& arguments) {
    emit controlEvent(int(event), arguments);
}

void PlayerControl::setDispatchProperty(DispatchId id, const QVariant& value) {
    switch (id) {
    case DispatchId::FileName:
        fileName_ = value.toString();
        break;
    case DispatchId::DeviceType:
        deviceType_ = value.toString();
        break;
    case DispatchId::Command:
        runCommand(value.toString());
        break;
    case DispatchId::DisplayWindow:
        displayWindow_ = value.toInt();
        break;
    case DispatchId::NotifyInterval:
        notifyInterval_ = value.toInt();
        if (positionReports_.isActive()) {
            positionReports_.start(std::max(notifyInterval_, 1));
        }
        break;
    case DispatchId::Visible:
        setVisible(value.toBool());
        break;
    case DispatchId::Length:
    case DispatchId::Position:
        break;  // read-only
    }
}

QVariant PlayerControl::dispatchProperty(DispatchId id) const {
    switch (id) {
    case DispatchId::FileName:
        return fileName_;
    case DispatchId::DeviceType:
        return deviceType_;
    case DispatchId::Length:
        return QVariant::fromValue<std::int32_t>(open_ ? std::int32_t(engine_->lengthMs()) : 0);
    case DispatchId::Position:
        return QVariant::fromValue<std::int32_t>(open_ ? std::int32_t(engine_->positionMs()) : 0);
    case DispatchId::NotifyInterval:
        return notifyInterval_;
    case DispatchId::DisplayWindow:
        return displayWindow_;
    case DispatchId::Visible:
        return isVisible();
    case DispatchId::Command:
        return QString();
    }
    return {};
}

void PlayerControl::runCommand(const QString& command) {
    const QString word = command.trimmed().toLower();
    if (word == QLatin1String("open")) {
        openDevice();
    } else if (word == QLatin1String("play")) {
        if (!open_) {
            // A failed open has already said why; keep that message.
            if (!openFailed_) {
                setStatus(messages::nothingOpen());
            }
            return;
        }
        engine_->play();
    } else if (word == QLatin1String("pause")) {
        if (open_) {
            engine_->pause();
            setStatus(messages::paused(displayFileName(fileName_)));
        }
    } else if (word == QLatin1String("close")) {
        closeDevice();
    } else {
        setStatus(messages::unknownCommand(command));
    }
}

void PlayerControl::openDevice() {
    closeDevice();
    missingDecoder_.clear();
    openFailed_ = true;
    const QString shown = displayFileName(fileName_);
    if (fileName_.isEmpty()) {
        setStatus(messages::noFileName());
        return;
    }
    const QByteArray bytes = encodeFileName(fileName_);
    struct stat info {};
    if (stat(bytes.constData(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            setStatus(messages::fileMissing(shown));
        } else {
            setStatus(messages::fileUnreadable(shown, QString::fromLocal8Bit(std::strerror(errno))));
        }
        return;
    }
    if (S_ISDIR(info.st_mode)) {
        setStatus(messages::cannotPlay(shown, QStringLiteral("フォルダーです")));
        return;
    }
    QString reason;
    if (!engine_->open(bytes, &reason)) {
        setStatus(messages::cannotPlay(shown, reason));
        return;
    }
    open_ = true;
    openFailed_ = false;
    positionReports_.start(std::max(notifyInterval_, 1));
    setStatus(messages::opened(shown) + (silent_ ? QStringLiteral("（") + messages::silentPlayback() + QStringLiteral("）") : QString()));
}

void PlayerControl::closeDevice() {
    positionReports_.stop();
    if (!open_) {
        return;
    }
    engine_->close();
    open_ = false;
    if (PictureBox* box = PictureBox::fromHandle(displayWindow_)) {
        box->clearVideoFrame();
    }
    setStatus(messages::closed());
}

void PlayerControl::engineError(const QString& reason) {
    const QString shown = displayFileName(fileName_);
    positionReports_.stop();
    open_ = false;
    if (PictureBox* box = PictureBox::fromHandle(displayWindow_)) {
        box->clearVideoFrame();
    }
    if (!missingDecoder_.isEmpty()) {
        setStatus(messages::missingDecoder(shown, missingDecoder_));
    } else {
        setStatus(messages::cannotPlay(shown, reason));
    }
}

void PlayerControl::engineMissingDecoder(const QString& description) { missingDecoder_ = description; }

void PlayerControl::engineEndOfStream() { setStatus(messages::finished(displayFileName(fileName_))); }

void PlayerControl::engineStarted() {
    QString text = messages::playing(displayFileName(fileName_));
    if (silent_) {
        text += QStringLiteral("（") + messages::silentPlayback() + QStringLiteral("）");
    }
    setStatus(text);
}

void PlayerControl::engineSilent() { silent_ = true; }

void PlayerControl::engineVideoFrame(const QImage& frame) {
    if (PictureBox* box = PictureBox::fromHandle(displayWindow_)) {
        box->showVideoFrame(frame);
    }
}

}  // namespace velmira
