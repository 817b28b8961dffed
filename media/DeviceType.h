#pragma once

#include <QString>
#include <optional>

namespace velmira {

// The devices the player control knows, by the names a program gives them.
enum class Device { WaveAudio, AviVideo, Mpeg, QuickTime, WindowsMedia, Midi };

// The device a device type names (case and surrounding blanks do not matter); nothing
// for a name the control does not know.
std::optional<Device> deviceNamed(const QString& name);

// Whether a file whose contents GStreamer's type finder calls mediaType ("video/x-msvideo",
// "audio/midi", ...) is one the device plays.
bool deviceFits(Device device, const QString& mediaType);

}  // namespace velmira
