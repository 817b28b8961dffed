#pragma once

#include <QString>

namespace velmira {

// Whether a soundfont for MIDI lies where the synthesiser looks: sounds/sf3, sounds/sf2 or
// soundfonts of the XDG data folders.
bool soundFontInstalled();

// Without a soundfont the MIDI synthesiser refuses to start, and GStreamer reports its
// input as a format with no decoder: true when that is what a missing decoder means.
bool soundFontIsWhatLacks(const QString& missingDecoder);

}  // namespace velmira
