#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <cstdint>

namespace velmira {

// Why an engine could not play a file, by kind. The detail is the missing decoder's name for
// MissingDecoder; otherwise it is the engine's own words, for the log only.
struct EngineFailure {
    enum class Kind {
        Unreadable,
        UnknownFormat,
        Corrupt,
        MissingDecoder,
        AudioDevice,
        NoResponse,  // nothing was read or decoded for a long while
        Other,
        ForeignSource,   // the file refers to another file, a device or the network
        FrameTooLarge,   // a video frame past the engine's frame budget
        TooManyStreams,  // more streams than the engine's stream budget
        Encrypted,
        Unsupported,        // the engine can read the format but not this variant of it
        FramePoolTooLarge,  // the frames a decoder would hold pass the frame pool's budget
        OutOfMemory,        // an allocation failed
        Truncated,          // the file ended before what its header promised
        NotAFile,           // the name leads to a pipe, a device or a socket
    };
    Kind kind = Kind::Other;
    QString detail;
};

// What the player control hears from an engine. Calls come on the user-interface thread.
class MediaEngineListener {
public:
    virtual ~MediaEngineListener() = default;
    // The file is open and its length known (from its header, or once its first frame is
    // ready): length and position can be read, the position 0 until that frame is there.
    virtual void engineReady() = 0;
    virtual void engineError(const EngineFailure& failure) = 0;
    // A decoder is missing; an error follows when nothing of the file can play.
    virtual void engineMissingDecoder(const QString& description) = 0;
    virtual void engineEndOfStream() = 0;
    virtual void engineStarted() = 0;
    virtual void engineSilent() = 0;
    virtual void engineVideoFrame(const QImage& frame) = 0;
    // Drawing into the video window: the next frames are drawn at this size, then the first
    // of them is.
    virtual void engineVideoWindowSize(const QSize& size) { (void)size; }
    virtual void engineVideoWindowDrawn() {}
    // The file is still being read but has shown nothing for a while: it is slow, not
    // broken. The status can say it is still opening.
    virtual void engineStillOpening() {}
};

enum class EngineState { Closed, Opening, Paused, Playing };

// Plays one file at a time. No call waits on the pipeline for more than a moment.
class MediaEngine {
public:
    // The media budget. A video frame has each side at most this many pixels, so one frame
    // takes at most 256 MiB in four bytes a pixel; a larger one is refused before any
    // decoder allocates it. Frames are made as small as the display before they are
    // converted, and one waits for the window at a time.
    static constexpr int kFrameSideLimit = 8192;
    // The most streams (tracks) a file may hold; past it the file is refused before a
    // queue, thread or decoder is made for the stream.
    static constexpr int kStreamLimit = 64;
    // What the pictures one video decoder holds at once may take: its reference frames, two
    // a decoding thread and those on their way to the screen. With the program itself, a film
    // stays within 1.2 GB. Decoding threads are left out until a film fits; a film that does
    // not fit with one is refused before any frame is decoded.
    static constexpr std::int64_t kFramePoolBudgetMiB = 1000;

    virtual ~MediaEngine() = default;
    // Starts opening the file (its bytes, an absolute or relative name); false and why, by
    // kind, when it cannot even begin.
    virtual bool open(const QByteArray& fileName, EngineFailure* failure) = 0;
    // The largest frame the next open delivers; the frame keeps its aspect ratio inside it
    // and is never made larger. An empty size sets no bound.
    virtual void setVideoBounds(const QSize& bounds) = 0;
    // A native window (an X window id) the next open draws its video into itself, each
    // frame as large as fits the bounds; 0, or a platform without such windows, hands the
    // frames over instead.
    virtual void setVideoWindow(quintptr window) = 0;
    // What the next open's file holds, when a look at its start made it certain (a type
    // finder's caps, "audio/x-wav" and its fields); empty when it is not known. An engine may
    // then skip finding the type again, and leave out the video side of a sound.
    virtual void setKnownContent(const QString& type) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void seekToStart() = 0;
    virtual void close() = 0;
    virtual EngineState state() const = 0;
    // 0 until the file is ready, and after it closes or fails.
    virtual std::int64_t positionMs() const = 0;
    virtual std::int64_t lengthMs() const = 0;
    virtual bool hasVideo() const = 0;
};

}  // namespace velmira
