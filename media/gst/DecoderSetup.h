#pragma once

#include "media/gst/GstHandles.h"

namespace velmira::gst {

// How the decoders a pipeline makes for itself are set up, on the thread that adds them and
// before they start: the decoder bin takes a type already known for certain instead of
// finding it again, and a video decoder runs at most as many threads as the processor
// cores this process may run on.
void setUpDecoders(GstElement* pipeline, const GstCaps* knownType);

}  // namespace velmira::gst
