#pragma once

#include <glib.h>

#include "media/MediaEngine.h"

namespace velmira::gst {

// What kind of failure an error GStreamer posts is, from its domain and code alone. A file
// is called damaged only when a demuxer or decoder says so.
EngineFailure::Kind failureKind(GQuark domain, int code);

}  // namespace velmira::gst
