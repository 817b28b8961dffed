#pragma once

#include <glib.h>

#include "media/MediaEngine.h"

namespace velmira::gst {

// What kind of failure an error GStreamer posts is, from its domain and code alone. A file
// is called damaged only when a demuxer or decoder says so.
EngineFailure::Kind failureKind(GQuark domain, int code);

// Whether the process is short of memory now: a reservation of about what a film's pictures
// or a General MIDI soundfont take is refused. A failure that comes with it (a plug-in that
// cannot be mapped, a decoder that stops) is most likely for that reason.
bool memoryIsShort();

// The kind to tell for a failure: one that may come of short memory is OutOfMemory while
// memory is short; the engine's own refusals stay what they are.
EngineFailure::Kind kindToTell(EngineFailure::Kind kind, bool memoryShort);

}  // namespace velmira::gst
