#include "media/PlayerControl.h"

#include <sys/stat.h>

#include <QHBoxLayout>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "controls/FileNames.h"
#include "controls/Messages.h"
#include "controls/PictureBox.h"
#include "media/ContentType.h"
#include "media/DeviceType.h"
#include "media/EngineFactory.h"
#include "media/FailureText.h"
#include "media/SoundFont.h"

namespace velmira {

namespace {

std::int32_t toLongValue(std::int64_t value) {
    return std::int32_t(std::clamp<std::int64_t>(value, 0, std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

PlayerControl::PlayerControl(QWidget* parent, AudioOutput audio)
    : PlayerControl(parent, [audio](MediaEngineListener& listener) -> std::unique_ptr<MediaEngine> {
          return makeMediaEngine(listener, audio);
      }) {}

PlayerControl::PlayerControl(QWidget* parent, const EngineFactory& makeEngine)
    : QWidget(parent),
      engine_(makeEngine(static_cast<MediaEngineListener&>(*this))),
      backButton_(new QToolButton(this)),
      playButton_(new QToolButton(this)),
      pauseButton_(new QToolButton(this)),
      stopButton_(new QToolButton(this)),
      status_(new QLabel(this)) {
    buildTransport();
    setStatus(messages::nothingOpen());
    connect(backButton_, &QToolButton::clicked, this, [this] { raiseEvent(PlayerEvent::BackToStart, {0}); });
    connect(stopButton_, &QToolButton::clicked, this, [this] { raiseEvent(PlayerEvent::Stop, {0}); });
    connect(playButton_, &QToolButton::clicked, this, [this] { runCommand(QStringLiteral("play")); });
    connect(pauseButton_, &QToolButton::clicked, this, [this] { runCommand(QStringLiteral("pause")); });
    connect(&positionReports_, &QTimer::timeout, this, [this] { raiseEvent(PlayerEvent::PositionReport); });
}

PlayerControl::~PlayerControl() = default;

void PlayerControl::buildTransport() {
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
}

EngineState PlayerControl::engineState() const {
    return engine_->state();
}

QString PlayerControl::statusText() const {
    return status_->text();
}

void PlayerControl::setStatus(const QString& text) {
    status_->setText(text);
    // The line is narrow: the whole text is always at hand under the pointer.
    status_->setToolTip(text);
}

QString PlayerControl::withSilence(const QString& text) const {
    return silent_ ? text + QStringLiteral("（") + messages::silentPlayback() + QStringLiteral("）") : text;
}

void PlayerControl::raiseEvent(PlayerEvent event, const QVariantList& arguments) {
    emit controlEvent(int(event), arguments);
}

void PlayerControl::setDispatchProperty(DispatchId id, const QVariant& value) {
    emit propertyWritten(id, value);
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
            if (ready_) {
                startReports();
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
            return QVariant::fromValue<std::int32_t>(ready_ ? toLongValue(engine_->lengthMs()) : 0);
        case DispatchId::Position: {
            if (!ready_) {
                return QVariant::fromValue<std::int32_t>(0);
            }
            const std::int64_t length = engine_->lengthMs();
            // At the end the position is the length, as the bar expects; before it, a position
            // never runs past the length.
            std::int64_t position = atEnd_ && length > 0 ? length : engine_->positionMs();
            if (length > 0) {
                position = std::min(position, length);
            }
            return QVariant::fromValue<std::int32_t>(toLongValue(position));
        }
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
            return;  // the status already says why nothing is open
        }
        if (atEnd_) {
            atEnd_ = false;
            engine_->seekToStart();
        }
        engine_->play();
    } else if (word == QLatin1String("pause") || word == QLatin1String("stop")) {
        if (open_) {
            engine_->pause();
            const QString shown = displayFileName(fileName_);
            setStatus(word == QLatin1String("pause") ? messages::paused(shown) : messages::stopped(shown));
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
    atEnd_ = false;
    const QString shown = displayFileName(fileName_);
    if (fileName_.isEmpty()) {
        setStatus(messages::noFileName());
        return;
    }
    std::optional<Device> device;
    if (!deviceType_.trimmed().isEmpty()) {
        device = deviceNamed(deviceType_);
        if (!device) {
            setStatus(messages::unknownDevice(shown, deviceType_));
            return;
        }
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
        setStatus(messages::cannotPlay(shown, messages::isFolder()));
        return;
    }
    if (!S_ISREG(info.st_mode)) {
        // A pipe or a device would make reading its start wait without end.
        setStatus(messages::cannotPlay(shown, messages::notAFile()));
        return;
    }
    const ContentProbe contents = probeContents(bytes);
    if (contents.result == ContentProbe::Result::Unreadable) {
        setStatus(messages::fileUnreadable(shown, contents.reason));
        return;
    }
    if (contents.result == ContentProbe::Result::Empty) {
        setStatus(messages::emptyFile(shown));
        return;
    }
    if (device &&
        !(contents.result == ContentProbe::Result::Known && deviceFits(*device, contents.mediaType))) {
        setStatus(messages::deviceMismatch(shown, deviceType_));
        return;
    }
    if (contents.mediaType.contains(QLatin1String("midi")) && !soundFontInstalled()) {
        setStatus(messages::noSoundFont(shown));
        return;
    }
    PictureBox* display = PictureBox::fromHandle(displayWindow_);
    engine_->setVideoBounds(display ? display->innerSize() : QSize());
    QString reason;
    if (!engine_->open(bytes, &reason)) {
        setStatus(messages::cannotPlay(shown, reason));
        return;
    }
    open_ = true;
    setStatus(withSilence(messages::opening(shown)));
}

void PlayerControl::closeDevice() {
    positionReports_.stop();
    ready_ = false;
    if (!open_) {
        return;
    }
    engine_->close();
    open_ = false;
    atEnd_ = false;
    if (PictureBox* box = PictureBox::fromHandle(displayWindow_)) {
        box->clearVideoFrame();
    }
    setStatus(messages::closed());
}

void PlayerControl::startReports() {
    positionReports_.stop();
    if (notifyInterval_ > 0) {
        positionReports_.start(notifyInterval_);
    }
}

void PlayerControl::engineReady() {
    if (!open_ || ready_) {
        return;
    }
    ready_ = true;
    startReports();
    if (notifyInterval_ > 0) {
        // The first report comes as soon as the length is known.
        raiseEvent(PlayerEvent::PositionReport);
    }
}

void PlayerControl::engineError(const EngineFailure& failure) {
    const QString shown = displayFileName(fileName_);
    positionReports_.stop();
    open_ = false;
    ready_ = false;
    atEnd_ = false;
    if (PictureBox* box = PictureBox::fromHandle(displayWindow_)) {
        box->clearVideoFrame();
    }
    const QString missing = missingDecoder_.isEmpty() && failure.kind == EngineFailure::Kind::MissingDecoder
                                ? failure.detail
                                : missingDecoder_;
    if (!missing.isEmpty() && soundFontIsWhatLacks(missing)) {
        setStatus(messages::noSoundFont(shown));
    } else if (!missing.isEmpty()) {
        setStatus(messages::missingDecoder(shown, missing));
    } else {
        setStatus(messages::cannotPlay(shown, failureReason(failure)));
    }
}

void PlayerControl::engineMissingDecoder(const QString& description) {
    if (missingDecoder_.isEmpty()) {
        missingDecoder_ = description;
    } else if (!missingDecoder_.contains(description)) {
        missingDecoder_ += QStringLiteral("、") + description;
    }
}

void PlayerControl::engineEndOfStream() {
    atEnd_ = true;
    setStatus(withSilence(messages::finished(displayFileName(fileName_))));
}

void PlayerControl::engineStarted() {
    QString text = messages::playing(displayFileName(fileName_));
    if (!missingDecoder_.isEmpty()) {
        // Part of the file plays; say what cannot.
        text += QStringLiteral("（") + messages::decoderMissingNote(missingDecoder_) + QStringLiteral("）");
    }
    setStatus(withSilence(text));
}

void PlayerControl::engineSilent() {
    silent_ = true;
    if (open_ && !statusText().contains(messages::silentPlayback())) {
        setStatus(withSilence(statusText()));
    }
}

void PlayerControl::engineVideoFrame(const QImage& frame) {
    if (!open_) {
        return;
    }
    if (PictureBox* box = PictureBox::fromHandle(displayWindow_)) {
        box->showVideoFrame(frame);
    }
}

}  // namespace velmira
