/*
 * Answers two questions about devices from one table, whose rows tie a device to its name and the
 * media types it plays: which device a name means, and whether a device takes a media type.
 */
#include "media/DeviceType.h"

#include <array>
#include <initializer_list>

namespace velmira {

namespace {

struct DeviceEntry {
    Device device;
    const char* name;
    std::initializer_list<const char*> mediaTypes;
};

const std::array<DeviceEntry, 6>& devices() {
    // Keep the 6 equal to the number of rows: a larger count adds zeroed rows with a null name.
    static const std::array<DeviceEntry, 6> table{{
        {Device::WaveAudio, "WaveAudio", {"audio/x-wav", "audio/x-rf64"}},
        {Device::AviVideo, "AVIVideo", {"video/x-msvideo"}},
        {Device::Mpeg, "Motion Picture Experts Group", {"video/mpeg", "video/mpegts", "audio/mpeg"}},
        {Device::QuickTime, "QuickTime for Windows", {"video/quicktime"}},
        {Device::WindowsMedia, "Microsoft Windows Media", {"video/x-ms-asf"}},
        {Device::Midi, "Standard MIDI file", {"audio/midi", "audio/riff-midi"}},
    }};
    return table;
}

}  // namespace

std::optional<Device> deviceNamed(const QString& name) {
    const QString wanted = name.trimmed();
    for (const DeviceEntry& entry : devices()) {
        // The whole name must match: " avivideo " gives Device::AviVideo, "avi" gives nothing.
        if (wanted.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0) {
            return entry.device;
        }
    }
    return std::nullopt;
}

bool deviceFits(Device device, const QString& mediaType) {
    for (const DeviceEntry& entry : devices()) {
        if (entry.device != device) {
            continue;
        }
        for (const char* type : entry.mediaTypes) {
            // Exact and case-sensitive: Mpeg takes "audio/mpeg", WaveAudio does not.
            if (mediaType == QLatin1String(type)) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace velmira
