#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <cstdint>

namespace velmira {

// Why an engine could not play a file, by kind, with GStreamer's own words beside it.
struct EngineFailure {
    enum class Kind { Unreadable, UnknownFormat, Corrupt, MissingDecoder, AudioDevice, NoResponse, Other };
    Kind kind = Kind::Other;
    QString detail;
};

// What the player control hears from an engine. Calls come on the user-interface thread.
class MediaEngineListener {
public:
    virtual ~MediaEngineListener() = default;
    // The file is open and its first frame is ready: length and position can be read.
    virtual void engineReady() = 0;
    virtual void engineError(const EngineFailure& failure) = 0;
    // A decoder is missing; an error follows when nothing of the file can play.
    virtual void engineMissingDecoder(const QString& description) = 0;
    virtual void engineEndOfStream() = 0;
    virtual void engineStarted() = 0;
    virtual void engineSilent() = 0;
    virtual void engineVideoFrame(const QImage& frame) = 0;
};

enum class EngineState { Closed, Opening, Paused, Playing };

// Plays one file at a time. No call waits on the pipeline for more than a moment.
class MediaEngine {
public:
    virtual ~MediaEngine() = default;
    // Starts opening the file (its bytes, an absolute or relative name); false and a reason
    // when it cannot even begin.
    virtual bool open(const QByteArray& fileName, QString* reason) = 0;
    // The largest frame the next open delivers; the frame keeps its aspect ratio inside it
    // and is never made larger. An empty size sets no bound.
    virtual void setVideoBounds(const QSize& bounds) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void seekToStart() = 0;
    virtual void close() = 0;
    virtual EngineState state() const = 0;
    virtual std::int64_t positionMs() const = 0;
    virtual std::int64_t lengthMs() const = 0;
    virtual bool hasVideo() const = 0;
};

}  // namespace velmira
