#pragma once

#include <functional>

#include "media/gst/GstHandles.h"

namespace velmira::gst {

// What a redirect message is called once the watch has seen it.
extern const char* const kRefusedRedirect;

// Installs the watch below into GStreamer; once, when GStreamer starts.
void registerErrorWatch();

// It also renames every redirect message before any bin sees it (see kRefusedRedirect).
//
// A demuxer is set going while the decoder bin brings it to PAUSED, and an error its
// streaming thread posts in that moment is swallowed by the bin: the pipeline then waits
// for a first frame that never comes. Every error posted anywhere is seen on its way,
// before a bin can drop it, and the first one inside this pipeline is kept here.
class ErrorCatch {
public:
    // seen runs on the posting thread, at most once, and must not block.
    ErrorCatch(GstElement* pipeline, std::function<void()> seen);
    ~ErrorCatch();
    ErrorCatch(const ErrorCatch&) = delete;
    ErrorCatch& operator=(const ErrorCatch&) = delete;

    Message takeFirstError();

private:
    friend struct ErrorWatchHook;
    GstElement* pipeline_;
    std::function<void()> seen_;
    Message firstError_;
};

}  // namespace velmira::gst
