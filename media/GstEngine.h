#pragma once

#include <QObject>
#include <QTimer>
#include <atomic>
#include <memory>

#include "media/AudioOutput.h"
#include "media/GstHandles.h"
#include "media/MediaEngine.h"

namespace velmira {

// The engine on GStreamer's playbin. GStreamer starts on the first open, not with the
// program. The bus wakes the user-interface thread when a message arrives, and the
// messages are taken there; video frames come from an appsink as BGRx and reach the
// listener on that thread too, without a copy.
class GstEngine final : public QObject, public MediaEngine {
    Q_OBJECT
public:
    GstEngine(MediaEngineListener& listener, AudioOutput audio = AudioOutput::Automatic);
    ~GstEngine() override;

    bool open(const QByteArray& fileName, QString* reason) override;
    void setVideoBounds(const QSize& bounds) override { videoBounds_ = bounds; }
    void play() override;
    void pause() override;
    void seekToStart() override;
    void close() override;
    EngineState state() const override { return state_; }
    std::int64_t positionMs() const override;
    std::int64_t lengthMs() const override;
    bool hasVideo() const override;

    // Starts GStreamer if it has not started; false and a reason when it cannot.
    static bool initialise(QString* reason);
    // Starts GStreamer and loads its playback plug-ins on a thread of their own.
    static void warmUp();

    // How long a file may take to show its first frame before the open is given up.
    static constexpr int kOpeningLimitMs = 8000;
    // How long an error posted inside the pipeline may take to reach the bus while the file
    // opens before it counts as lost.
    static constexpr int kLostErrorGraceMs = 1000;

    // What is kept of an open pipeline to catch its errors on their way to the bus.
    struct ErrorWatch;

private:
    void pollBus();
    void handleMessage(GstMessage* message);
    void handleError(GstMessage* message);
    void reopenSilently();
    void openingTimedOut();
    static void onMessagePosted(GObject* tracer, GstClockTime time, GstElement* element, GstMessage* message);
    void errorSeenInside(quint64 generation);
    void errorLost();
    static GstBusSyncReply onBusMessage(GstBus* bus, GstMessage* message, gpointer self);
    gst::Element makeAudioSink();
    bool audioSinkIsFake() const;
    void reportSilence();
    void requestState(GstState state);
    gst::Element makeVideoSink();
    static GstFlowReturn onNewSample(GstElement* sink, gpointer self);
    void deliverFrame(quint64 generation);

    MediaEngineListener& listener_;
    AudioOutput audio_;
    QByteArray fileName_;
    QSize videoBounds_;
    gst::Element pipeline_;
    gst::Element audioSink_;
    gst::Element videoSink_;  // the bin that scales and converts, ending in appSink_
    gst::Element appSink_;
    gst::Bus bus_;
    QTimer openingWatchdog_;
    QTimer lostErrorGrace_;
    EngineState state_ = EngineState::Closed;
    EngineState wanted_ = EngineState::Closed;
    bool ready_ = false;
    bool audioFailed_ = false;  // the automatic sink failed once: play silently from then on
    bool silentReported_ = false;
    // Frames are handed from the streaming thread through this slot; a generation counter
    // drops frames of a pipeline that has since closed.
    std::atomic<quint64> generation_{0};
    struct FrameSlot;
    std::unique_ptr<FrameSlot> frameSlot_;
    // Bus messages are queued here by the thread that posts them, and taken on the
    // user-interface thread.
    struct StateRequests;
    std::shared_ptr<StateRequests> stateRequests_;
    struct MessageQueue;
    std::unique_ptr<MessageQueue> messages_;
    std::unique_ptr<ErrorWatch> errorWatch_;
};

}  // namespace velmira
