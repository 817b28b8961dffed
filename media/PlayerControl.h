#pragma once

#include <QLabel>
#include <QToolButton>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <memory>

#include "media/DispatchId.h"
#include "media/GstEngine.h"
#include "media/MediaEngine.h"

namespace velmira {

class PictureBox;

// The player control: a small transport bar and a status line over a media engine. The
// program drives it only through properties known by dispatch ID, and hears its events by
// number. Commands are carried out before the next property is set, and none of them
// waits on the pipeline.
class PlayerControl : public QWidget, private MediaEngineListener {
    Q_OBJECT
public:
    explicit PlayerControl(QWidget* parent, AudioOutput audio = AudioOutput::Automatic);
    ~PlayerControl() override;

    void setDispatchProperty(DispatchId id, const QVariant& value);
    QVariant dispatchProperty(DispatchId id) const;

    QString statusText() const;
    QString fileName() const { return fileName_; }
    QString deviceType() const { return deviceType_; }
    int notifyInterval() const { return notifyInterval_; }
    EngineState engineState() const;

signals:
    // One of the control's events, by its number; arguments as the event carries them.
    void controlEvent(int number, const QVariantList& arguments);

private:
    void runCommand(const QString& command);
    void openDevice();
    void closeDevice();
    void setStatus(const QString& text);
    void raise(PlayerEvent event, const QVariantList& arguments = {});

    void engineError(const QString& reason) override;
    void engineMissingDecoder(const QString& description) override;
    void engineEndOfStream() override;
    void engineStarted() override;
    void engineSilent() override;
    void engineVideoFrame(const QImage& frame) override;

    std::unique_ptr<MediaEngine> engine_;
    QString fileName_;
    QString deviceType_;
    std::int32_t displayWindow_ = 0;
    int notifyInterval_ = 0;
    bool open_ = false;
    bool openFailed_ = false;
    bool silent_ = false;
    QString missingDecoder_;
    QTimer positionReports_;
    QToolButton* backButton_;
    QToolButton* playButton_;
    QToolButton* pauseButton_;
    QToolButton* stopButton_;
    QLabel* status_;
};

}  // namespace velmira
