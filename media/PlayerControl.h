#pragma once

#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <memory>

#include "media/AudioOutput.h"
#include "media/DispatchId.h"
#include "media/MediaEngine.h"
#include "media/PreOpenCheck.h"
#include "media/TransportBar.h"

namespace velmira {

class VideoArea;

// The player control: a small transport bar and a status line over a media engine. The
// program drives it only through properties known by dispatch ID, and hears its events by
// number. Commands are carried out before the next property is set, and none of them
// waits on the pipeline: an open returns at once, and the device counts as ready (length
// known, position reports running) when its first frame is.
class PlayerControl : public QWidget, private MediaEngineListener {
    Q_OBJECT
public:
    using EngineFactory = std::function<std::unique_ptr<MediaEngine>(MediaEngineListener&)>;

    explicit PlayerControl(QWidget* parent, AudioOutput audio = AudioOutput::Automatic);
    PlayerControl(QWidget* parent, const EngineFactory& makeEngine);
    ~PlayerControl() override;

    void setDispatchProperty(DispatchId id, const QVariant& value);
    QVariant dispatchProperty(DispatchId id) const;

    // The message of the status line with the file's whole path, as its tooltip shows it.
    QString statusText() const;
    // The status line as it is on screen, with the file's bare name.
    QString shownStatusText() const;
    QString fileName() const { return fileName_; }
    QString deviceType() const { return deviceType_; }
    int notifyInterval() const { return notifyInterval_; }
    EngineState engineState() const;
    bool deviceOpen() const { return open_; }
    bool atEnd() const { return atEnd_; }

signals:
    // One of the control's events, by its number; arguments as the event carries them.
    void controlEvent(int number, const QVariantList& arguments);
    // Every property write, as it arrives, before it is carried out.
    void propertyWritten(DispatchId id, const QVariant& value);

private:
    // What the buttons do: no press is ever without an answer on the status line.
    void backPressed();
    void playPressed();
    void pausePressed();
    void stopPressed();

    void runCommand(const QString& command);
    void openDevice();
    // The open once the engine has started: the look at the file's contents, then the
    // engine's open.
    void openFile(const QByteArray& bytes, PreOpenInput facts);
    void closeDevice();
    // What every way of losing the device shares: reports stop, the frame goes.
    void dropDevice();
    void startReports();
    void holdReports();
    void resumeReports();
    void positionReport();
    // The bar and the time go back to 0 with the open file gone.
    void reportNoPosition();
    void showTime();
    // A message that stands alone: about the control itself, or a file that is not open.
    void setStatus(const FileMessage& message);
    // A message about the open file, with what the file lacks beside it for as long as it
    // is open.
    void setFileStatus(const FileMessage& message);
    // The open file's message again, with the notes as they are now.
    void showFileStatusAgain();
    QString fileNotes() const;
    // What each missing decoder keeps from playing, in Japanese.
    QString missingReasons() const;
    void raiseEvent(PlayerEvent event, const QVariantList& arguments = {});

    void engineReady() override;
    void engineError(const EngineFailure& failure) override;
    void engineMissingDecoder(const QString& description) override;
    void engineEndOfStream() override;
    void engineStarted() override;
    void engineSilent() override;
    void engineVideoFrame(const QImage& frame) override;
    void engineVideoWindowSize(const QSize& size) override;
    void engineVideoWindowDrawn() override;
    // The display window while a file is open; none otherwise.
    VideoArea* openDisplay() const;
    void engineStillOpening() override;

    std::unique_ptr<MediaEngine> engine_;
    QString fileName_;
    QString deviceType_;
    std::int32_t displayWindow_ = 0;
    int notifyInterval_ = 0;
    bool open_ = false;
    // The device is open but the engine has not started yet: the file opens when it has,
    // and plays then if a play came meanwhile.
    bool awaitingEngine_ = false;
    bool playWhenOpen_ = false;
    bool ready_ = false;
    bool atEnd_ = false;
    QStringList missingDecoders_;  // as the engine describes them
    FileMessage fileStatus_;       // the open file's message, shown again when a note comes
    // What the line says about an open that has not finished: a message the user's own
    // command put there (a pause, say) is not replaced by news that the open is slow.
    enum class OpeningLine { None, Opening, Slow };
    OpeningLine openingLine_ = OpeningLine::None;
    int opens_ = 0;  // how many opens have begun
    QTimer positionReports_;
    bool reportsHeld_ = false;  // paused, stopped or at the end: no reports until play
    TransportBar* bar_;
};

}  // namespace velmira
