#pragma once

#include <QSize>

#include "media/gst/GstHandles.h"

namespace velmira::gst {

// The decoder of the player's JPEG frames (motion JPEG in any container). Each frame is
// decoded no larger than it shows at: the inverse transform itself makes it a whole number
// of eighths of its size, the fewest that leave it no smaller than shown, straight into the
// display's pixel format. A 640 x 480 frame shown in the display area is decoded at
// 320 x 240, a quarter of the work, and the scaler behind it only trims a few pixels.
//
// Registered once GStreamer has started, under a rank above the stock JPEG decoder's, so
// the decoder bins choose it first; removing its rank hands the frames back to the stock one.
void registerScaledJpegDecoder();

// The name of its factory.
extern const char* const kScaledJpegDecoder;

// Tells a decoder of ours the area its frames show in (empty: they show at their own size).
// Set before it starts; another element is left as it is.
void setShownBounds(GstElement* element, const QSize& bounds);

}  // namespace velmira::gst
