#pragma once

#include <QString>

namespace velmira::gst {

// Whether a soundfont for MIDI lies under sounds/sf2 of the XDG data folders.
bool soundFontInstalled();

// Without a soundfont the MIDI synthesiser refuses to start, and GStreamer reports its
// input as a format with no decoder: true when that is what a missing decoder means.
bool soundFontIsWhatLacks(const QString& missingDecoder);

}  // namespace velmira::gst
