/*
 * Translates property writes and button presses into calls on a media engine, and the engine's
 * callbacks into status messages, a time display and numbered events. An open first checks the
 * file, waits if the media libraries are still starting, and then hands the file to the engine;
 * the length and position read 0 until the engine reports ready. A few flags (open, awaiting the
 * engine, ready, at the end, reports held) decide what each command or callback may do. Events are
 * emitted while a call is still running, and a handler may write properties back, so state is set
 * before an event is raised and checked again where it matters afterwards.
 */
#include "media/PlayerControl.h"

#include <QVBoxLayout>
#include <algorithm>
#include <limits>

#include "base/FileNames.h"
#include "base/Messages.h"
#include "controls/VideoArea.h"
#include "media/ContentType.h"
#include "media/DeviceType.h"
#include "media/EngineFactory.h"
#include "media/FailureText.h"
#include "media/MediaStart.h"
#include "media/SoundFont.h"
#include "media/TransportBar.h"

namespace velmira {

namespace {

// Negative times become 0 and anything past 2147483647 ms stays there, so a very long file cannot
// wrap to a negative length.
std::int32_t toLongValue(std::int64_t value) {
    return std::int32_t(std::clamp<std::int64_t>(value, 0, std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

PlayerControl::PlayerControl(QWidget* parent, AudioOutput audio)
    : PlayerControl(parent, [audio](MediaEngineListener& listener) -> std::unique_ptr<MediaEngine> {
          return makeMediaEngine(listener, audio);
      }) {}

// The engine is the first member built, so a factory may keep the listener reference but must not
// call it yet: the status fields, the timer and the bar do not exist at that point.
PlayerControl::PlayerControl(QWidget* parent, const EngineFactory& makeEngine)
    : QWidget(parent),
      engine_(makeEngine(static_cast<MediaEngineListener&>(*this))),
      bar_(new TransportBar(this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(bar_);
    setStatus([](const QString&) { return messages::nothingOpen(); });
    connect(bar_, &TransportBar::backPressed, this, &PlayerControl::backPressed);
    connect(bar_, &TransportBar::playPressed, this, &PlayerControl::playPressed);
    connect(bar_, &TransportBar::pausePressed, this, &PlayerControl::pausePressed);
    connect(bar_, &TransportBar::stopPressed, this, &PlayerControl::stopPressed);
    connect(&positionReports_, &QTimer::timeout, this, &PlayerControl::positionReport);
}

PlayerControl::~PlayerControl() = default;

EngineState PlayerControl::engineState() const {
    // A file waiting for the engine to start is opening, as far as the player goes.
    return awaitingEngine_ ? EngineState::Opening : engine_->state();
}

QString PlayerControl::statusText() const {
    return bar_->status()->fullText();
}

QString PlayerControl::shownStatusText() const {
    return bar_->status()->shownText();
}

// Forgetting the file message keeps a late missing-decoder notice from writing over this one, and
// clearing the opening line does the same for news of a slow open.
void PlayerControl::setStatus(const FileMessage& message) {
    fileStatus_ = {};
    openingLine_ = OpeningLine::None;
    bar_->status()->showMessage(message, displayFileName(fileName_));
}

// The message is kept without its notes, so showing it again adds the current notes once instead
// of piling them up. The opening line is reset here, so a caller that shows an opening message
// must set openingLine_ after this call.
void PlayerControl::setFileStatus(const FileMessage& message) {
    fileStatus_ = message;
    openingLine_ = OpeningLine::None;
    const QString notes = fileNotes();
    bar_->status()->showMessage([message, notes](const QString& file) { return message(file) + notes; },
                                displayFileName(fileName_));
}

void PlayerControl::showFileStatusAgain() {
    // setFileStatus resets this mark, but the same message is still on the line, so the mark is
    // put back.
    const OpeningLine line = openingLine_;
    setFileStatus(fileStatus_);
    openingLine_ = line;
}

QString PlayerControl::fileNotes() const {
    // Part of the file plays; say what cannot. That there is no sound at all is the mark's to
    // say, beside the time, not every line's.
    return missingDecoders_.isEmpty() ? QString()
                                      : QStringLiteral("（") + missingReasons() + QStringLiteral("）");
}

QString PlayerControl::missingReasons() const {
    QStringList reasons;
    for (const QString& description : missingDecoders_) {
        reasons << missingDecoderReason(description);
    }
    return reasons.join(QStringLiteral("、"));
}

void PlayerControl::raiseEvent(PlayerEvent event, const QVariantList& arguments) {
    emit controlEvent(int(event), arguments);
}

void PlayerControl::backPressed() {
    // A handler of the event may reopen the file while it is being raised. Comparing the count
    // shows that, since an open flag alone would look the same before and after; the new open then
    // already starts at 0 and needs no seek.
    const int opensBefore = opens_;
    const bool wasOpen = open_;
    if (!wasOpen) {
        setStatus([](const QString&) { return messages::nothingToRewind(); });
    }
    raiseEvent(PlayerEvent::BackToStart, {0});
    // Nobody opened anything again for the press: the open file goes back to its start.
    if (wasOpen && open_ && opens_ == opensBefore) {
        atEnd_ = false;
        engine_->seekToStart();
        showTime();
        // From the end a playing file starts again, and its reports with it.
        if (engine_->state() == EngineState::Playing) {
            resumeReports();
        }
    }
}

void PlayerControl::playPressed() {
    if (!open_) {
        if (fileName_.isEmpty()) {
            setStatus([](const QString&) { return messages::nothingToPlay(); });
            return;
        }
        // After a stop the same file plays again, from its start.
        openDevice();
    }
    // If the open above was refused, this does nothing and the reason stays on the line. If the
    // engine is still starting, the play is remembered until the file opens.
    runCommand(QStringLiteral("play"));
}

void PlayerControl::pausePressed() {
    if (!open_) {
        setStatus([](const QString&) { return messages::nothingToPause(); });
        return;
    }
    runCommand(QStringLiteral("pause"));
}

void PlayerControl::stopPressed() {
    const bool wasOpen = open_;
    if (!wasOpen) {
        setStatus([](const QString&) { return messages::nothingToStop(); });
    }
    raiseEvent(PlayerEvent::Stop, {0});
    if (!wasOpen) {
        return;
    }
    // Nobody closed the device for the press: a stop closes it all the same, so that play
    // starts the file again from its start.
    closeDevice();
    setStatus([](const QString& file) { return messages::stoppedPlayAgain(file); });
}

// The name and device type are only stored, and the next open reads them. The display window is
// looked up again for each frame, while the bounds and native window given to the engine stay as
// they were at the open.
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
            // While reports are held or the file is not ready, the new interval is only stored.
            // Set to 500 during a pause, it takes effect when play resumes the reports.
            if (ready_ && !reportsHeld_) {
                startReports();
            } else if (notifyInterval_ <= 0) {
                positionReports_.stop();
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
    // Case and surrounding spaces do not matter, so "Open" and "open" do the same.
    const QString word = command.trimmed().toLower();
    if (word == QLatin1String("open")) {
        openDevice();
    } else if (word == QLatin1String("play")) {
        if (awaitingEngine_) {
            playWhenOpen_ = true;
            return;
        }
        if (!open_) {
            return;  // the status already says why nothing is open
        }
        // A play at the end starts the file over. The flag is cleared first, as the position would
        // otherwise go on reading as the length.
        if (atEnd_) {
            atEnd_ = false;
            engine_->seekToStart();
        }
        engine_->play();
        resumeReports();
    } else if (word == QLatin1String("pause") || word == QLatin1String("stop")) {
        // A pause or stop also cancels a play remembered while the engine was starting. As
        // commands, both words pause the engine and keep the file open; only the message differs.
        // The stop button is what closes it.
        playWhenOpen_ = false;
        if (open_) {
            // Nothing moves while paused: the bar keeps the last position, and the window sleeps.
            holdReports();
            engine_->pause();
            if (word == QLatin1String("pause")) {
                setFileStatus([](const QString& file) { return messages::paused(file); });
            } else {
                setFileStatus([](const QString& file) { return messages::stopped(file); });
            }
        }
    } else if (word == QLatin1String("close")) {
        closeDevice();
    } else {
        // This also drops the open file's message, so missing-decoder notes stay off the line
        // until the next message about the file.
        setStatus([command](const QString&) { return messages::unknownCommand(command); });
    }
}

// Each open begins from a closed device. The count rises even for an open that is then refused,
// which is how callbacks and button presses notice that another open was asked for. With the
// device closed, the report that follows puts the time at 0.
void PlayerControl::openDevice() {
    closeDevice();
    missingDecoders_.clear();
    ++opens_;
    reportNoPosition();
    if (fileName_.isEmpty()) {
        setStatus([](const QString&) { return messages::noFileName(); });
        return;
    }
    const QByteArray bytes = encodeFileName(fileName_);
    PreOpenInput facts;
    facts.deviceType = deviceType_;
    facts.file = lookAtFile(bytes);
    // Something other than a regular file does not wait for the engine's start: it goes straight
    // on to the check that may refuse it.
    if (facts.file.kind != FileFacts::Kind::Regular || mediaStarted()) {
        openFile(bytes, std::move(facts));
        return;
    }
    // The engine is still starting: the file opens once it has, and the window goes on.
    open_ = true;
    awaitingEngine_ = true;
    playWhenOpen_ = false;
    setFileStatus([](const QString& file) { return messages::opening(file); });
    openingLine_ = OpeningLine::Opening;
    whenMediaStarted(this, [this, open = opens_, bytes, facts] {
        // A close clears awaitingEngine_, and a newer open changes the count. If file A is opened
        // as number 1 and B as number 2 during the start, both callbacks run: the first finds 2
        // instead of 1 and returns, the second opens B.
        if (!awaitingEngine_ || opens_ != open) {
            return;
        }
        awaitingEngine_ = false;
        // The file counts as closed again until openFile succeeds, so a refusal leaves nothing
        // open and the remembered play then does nothing.
        open_ = false;
        const bool play = playWhenOpen_;
        openFile(bytes, facts);
        if (play) {
            runCommand(QStringLiteral("play"));
        }
    });
}

void PlayerControl::openFile(const QByteArray& bytes, PreOpenInput facts) {
    // Contents are probed for regular files only; opening a pipe to read it could block. The
    // soundfont is looked for only when the contents are MIDI, and counts as present for anything
    // else.
    if (facts.file.kind == FileFacts::Kind::Regular) {
        facts.contents = probeContents(bytes);
        facts.soundFontInstalled =
            !facts.contents.mediaType.contains(QLatin1String("midi")) || soundFontInstalled();
    }
    if (const std::optional<FileMessage> refusal = preOpenRefusal(facts)) {
        setStatus(*refusal);
        return;
    }
    // Without a display the engine gets an empty size (no bound) and window 0, so it hands over
    // frames, which openDisplay then lets drop. These settings apply to the next open, so they
    // must come before it.
    VideoArea* display = VideoArea::fromHandle(displayWindow_);
    const quintptr videoWindow = display ? display->videoWindowId() : 0;
    engine_->setVideoBounds(display ? display->videoBounds() : QSize());
    engine_->setVideoWindow(videoWindow);
    engine_->setKnownContent(facts.contents.certainType);
    EngineFailure failure;
    if (!engine_->open(bytes, &failure)) {
        const QString reason = failureReason(failure);
        setStatus([reason](const QString& file) { return messages::cannotPlay(file, reason); });
        return;
    }
    // Set only once the engine has accepted the file. engineReady ignores a call made while this
    // is false, so an engine has to report ready after its open has returned.
    open_ = true;
    setFileStatus([](const QString& file) { return messages::opening(file); });
    openingLine_ = OpeningLine::Opening;
}

// The frame is cleared while open_ still tells that there was a file. The missing decoders are
// kept, because engineError still needs them for its message after this call.
void PlayerControl::dropDevice() {
    positionReports_.stop();
    reportsHeld_ = false;
    if (open_) {
        if (VideoArea* box = VideoArea::fromHandle(displayWindow_)) {
            box->clearVideoFrame();
        }
    }
    open_ = false;
    awaitingEngine_ = false;
    ready_ = false;
    atEnd_ = false;
}

// Can be called with nothing open: the flags are reset and the status line keeps what it says,
// such as why the last open failed.
void PlayerControl::closeDevice() {
    const bool wasOpen = open_;
    if (wasOpen) {
        engine_->close();
    }
    dropDevice();
    // The time stays where the file stopped, as the position bar does: only the next open
    // puts both back at the start.
    if (wasOpen) {
        setStatus([](const QString&) { return messages::closed(); });
    }
}

// An interval of 0 or less leaves the timer stopped, which is how the program turns reports off.
void PlayerControl::startReports() {
    positionReports_.stop();
    if (notifyInterval_ > 0) {
        positionReports_.start(notifyInterval_);
    }
}

void PlayerControl::holdReports() {
    positionReports_.stop();
    reportsHeld_ = true;
}

void PlayerControl::resumeReports() {
    // Before the file is ready only the hold is lifted, and engineReady starts the timer.
    // Likewise, a pause during the opening keeps the hold, and engineReady then leaves the timer
    // stopped.
    reportsHeld_ = false;
    if (ready_) {
        startReports();
    }
}

void PlayerControl::positionReport() {
    showTime();
    raiseEvent(PlayerEvent::PositionReport);
}

// Callers have already dropped the device, so position and length both read 0 here and in whatever
// handles the event.
void PlayerControl::reportNoPosition() {
    showTime();
    if (notifyInterval_ > 0) {
        raiseEvent(PlayerEvent::PositionReport);
    }
}

void PlayerControl::showTime() {
    // Read through the same properties the program uses, so the time shown has the same limits and
    // end rule as the position bar.
    bar_->showTime(dispatchProperty(DispatchId::Position).value<std::int32_t>(),
                   dispatchProperty(DispatchId::Length).value<std::int32_t>());
}

void PlayerControl::engineReady() {
    // A ready that comes after a close, or a second one for the same file, changes nothing.
    if (!open_ || ready_) {
        return;
    }
    // Must come before the time is shown and the event raised, since the properties read 0 until
    // it is set.
    ready_ = true;
    if (openingLine_ == OpeningLine::Slow) {
        // Open at last: no longer slow, though not yet playing.
        setFileStatus([](const QString& file) { return messages::opening(file); });
        openingLine_ = OpeningLine::Opening;
    }
    if (!reportsHeld_) {
        startReports();
    }
    showTime();
    if (notifyInterval_ > 0) {
        // The first report comes as soon as the length is known.
        raiseEvent(PlayerEvent::PositionReport);
    }
}

void PlayerControl::engineError(const EngineFailure& failure) {
    dropDevice();
    // The engine may name the decoder only in the error itself. Taking it from there gives the
    // same message as an earlier notice would have.
    if (missingDecoders_.isEmpty() && failure.kind == EngineFailure::Kind::MissingDecoder &&
        !failure.detail.isEmpty()) {
        missingDecoders_ << failure.detail;
    }
    // Both texts are built before the list is emptied. The plain descriptions serve the soundfont
    // check, the reasons serve the message.
    const QString missing = missingDecoders_.join(QStringLiteral("、"));
    const QString reasons = missingReasons();
    missingDecoders_.clear();
    if (failure.kind == EngineFailure::Kind::OutOfMemory || failure.kind == EngineFailure::Kind::Truncated) {
        // What a decoder was missing, if anything, came of that.
        const QString reason = failureReason(failure);
        setStatus([reason](const QString& file) { return messages::cannotPlay(file, reason); });
    } else if (!missing.isEmpty() && soundFontIsWhatLacks(missing) && !soundFontInstalled()) {
        setStatus([](const QString& file) { return messages::noSoundFont(file); });
    } else if (!missing.isEmpty()) {
        setStatus([reasons](const QString& file) { return messages::cannotPlay(file, reasons); });
    } else {
        const QString reason = failureReason(failure);
        setStatus([reason](const QString& file) { return messages::cannotPlay(file, reason); });
    }
    // Raised last, so that if a handler opens another file, that file's message is not overwritten
    // by this failure.
    reportNoPosition();
}

void PlayerControl::engineMissingDecoder(const QString& description) {
    // Several streams may lack the same decoder, and it is named once. The description is kept
    // even when no message can show it now, because an error that follows builds its reason from
    // this list.
    if (!missingDecoders_.contains(description)) {
        missingDecoders_ << description;
    }
    if (open_ && fileStatus_) {
        showFileStatusAgain();
    }
}

void PlayerControl::engineEndOfStream() {
    // Set before the time is shown, so that the position reads as the full length. The file stays
    // open, and a play or a press of back starts it over.
    atEnd_ = true;
    // The last report puts the bar at the end; after it nothing moves until play.
    holdReports();
    showTime();
    setFileStatus([](const QString& file) { return messages::finished(file); });
    if (notifyInterval_ > 0) {
        raiseEvent(PlayerEvent::PositionReport);
    }
}

void PlayerControl::engineStarted() {
    // This also ends the opening line, so later news of a slow open is ignored.
    setFileStatus([](const QString& file) { return messages::playing(file); });
}

void PlayerControl::engineSilent() {
    bar_->showSilentMark();
}

void PlayerControl::engineStillOpening() {
    // None means another message has taken the line since the opening one, for instance after a
    // pause, and that message stays.
    if (!open_ || ready_ || openingLine_ == OpeningLine::None) {
        return;
    }
    setFileStatus([](const QString& file) { return messages::stillOpening(file); });
    openingLine_ = OpeningLine::Slow;
}

// Frames and window notices can arrive after a close. With no file open they find no display here
// and are dropped, so they cannot bring back a picture that was cleared.
VideoArea* PlayerControl::openDisplay() const {
    return open_ ? VideoArea::fromHandle(displayWindow_) : nullptr;
}

void PlayerControl::engineVideoWindowSize(const QSize& size) {
    if (VideoArea* box = openDisplay()) {
        box->showVideoWindow(size);
    }
}

void PlayerControl::engineVideoWindowDrawn() {
    if (VideoArea* box = openDisplay()) {
        box->noteVideoWindowDrawn();
    }
}

void PlayerControl::engineVideoFrame(const QImage& frame) {
    if (VideoArea* box = openDisplay()) {
        box->showVideoFrame(frame);
    }
}

}  // namespace velmira
