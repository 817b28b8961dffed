#pragma once

#include <QObject>
#include <QTimer>
#include <memory>

#include "base/WindowQueue.h"
#include "media/AudioOutput.h"
#include "media/MediaEngine.h"
#include "media/gst/GstHandles.h"

namespace velmira::gst {

// The engine on GStreamer's playbin, as a state machine on the window thread: it opens the
// clicked file itself and hands GStreamer the descriptor, hears the bus on the window's
// main loop, and leaves every state change and teardown to the pipeline's own thread, so
// no call here waits on GStreamer.
class GstEngine final : public QObject, public MediaEngine {
    Q_OBJECT
public:
    GstEngine(MediaEngineListener& listener, AudioOutput audio = AudioOutput::Automatic);
    ~GstEngine() override;

    bool open(const QByteArray& fileName, EngineFailure* failure) override;
    void setVideoBounds(const QSize& bounds) override { videoBounds_ = bounds; }
    void setVideoWindow(quintptr window) override { videoWindow_ = window; }
    void setKnownContent(const QString& type) override { knownContent_ = type; }
    void play() override;
    void pause() override;
    void seekToStart() override;
    void close() override;
    EngineState state() const override { return state_; }
    std::int64_t positionMs() const override;
    std::int64_t lengthMs() const override;
    bool hasVideo() const override;

    // How long a file may show nothing, with no byte read and no work done, before the
    // open is given up; a file still being read or worked on is only said to be slow.
    static constexpr int kOpeningCheckMs = 8000;
    // How long an error posted inside the pipeline may take to reach the bus while the file
    // opens before it counts as lost.
    static constexpr int kLostErrorGraceMs = 1000;
    // How long the system's audio output may take to answer before the file plays silently.
    static constexpr int kSoundServerAnswerMs = 2000;
    // How long a length the pipeline gave is used before it is asked again.
    static constexpr int kLengthAgeMs = 1000;

private:
    struct Pipeline;

    void handleMessage(GstMessage* message);
    void handleError(GstMessage* message);
    void handleStateChange(GstMessage* message);
    void handleEndOfStream();
    void fail(const EngineFailure& failure);
    // Whether the open file is smaller now than when it was opened.
    bool fileShrank() const;
    void reopenSilently();
    void checkOpening();
    void soundServerSilent();
    void errorSeenInside(quint64 generation);
    void errorLost();
    void reportSilence();
    void becomeReady();
    void lengthFromHeader(std::int64_t lengthMs);
    void tellReady();

    MediaEngineListener& listener_;
    AudioOutput audio_;
    QByteArray fileName_;
    QSize videoBounds_;
    quintptr videoWindow_ = 0;
    QString knownContent_;
    // What the pipeline's threads hand to the window thread; it outlives the pipeline.
    WindowQueue windowQueue_;
    std::unique_ptr<Pipeline> pipeline_;
    QTimer openingCheck_;
    QTimer lostErrorGrace_;
    QTimer soundServerAnswer_;
    EngineState state_ = EngineState::Closed;
    EngineState wanted_ = EngineState::Closed;
    bool ready_ = false;
    bool audioFailed_ = false;  // the system's output failed once: play silently from then on
    bool silentReported_ = false;
    quint64 generation_ = 0;
};

}  // namespace velmira::gst
