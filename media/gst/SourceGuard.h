#pragma once

#include <QString>
#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "media/MediaEngine.h"
#include "media/gst/GstHandles.h"

namespace velmira::gst {

// The name under which the process reaches a descriptor it holds.
std::string descriptorPath(int descriptor);

// Watches every element that comes into a pipeline, at any depth, on the thread that adds
// it and before it reaches READY. The pipeline may read the one descriptor it was given and
// nothing else: any other source (network, file, descriptor, device), an adaptive-streaming
// or network demuxer, is refused. It also holds the budgets: a demuxer with more streams
// than the limit, a frame with a side past the limit. A refusal keeps the element from
// getting any data where it can, and posts a message on the bus that refusalIn() reads.
class SourceGuard {
public:
    SourceGuard(GstElement* pipeline, int ownDescriptor);
    ~SourceGuard();
    SourceGuard(const SourceGuard&) = delete;
    SourceGuard& operator=(const SourceGuard&) = delete;

    // The first refusal, if there was one.
    std::optional<EngineFailure::Kind> refusal() const;
    // What was refused, for the log.
    QString refusedElement() const;
    // Counts buffers leaving the source, demuxers and decoders: the pipeline is still working.
    quint64 buffersMade() const;

    // Whether a bus message is the guard's refusal.
    static bool isRefusal(GstMessage* message);
    // A redirect (a reference movie's pointer elsewhere) is never followed.
    static bool isRedirect(GstMessage* message);

    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace velmira::gst
