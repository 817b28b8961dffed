/*
 * Turns user actions and player events into dispatch-property writes on the player, and the
 * player's position and length back into positions on a 16-bit scroll bar. Opening goes through
 * one fixed sequence of writes that ends in an open and a play command. Reports flow the other
 * way: both numbers are read from the player, scaled by the same rule and set on the bar. The
 * class keeps no playback state of its own, only references to controls that must outlive it.
 */
#include "media/Playback.h"

#include <algorithm>
#include <array>
#include <utility>

#include "base/FileNames.h"
#include "base/Numeric.h"
#include "controls/FileList.h"
#include "controls/ScrollBar.h"
#include "controls/VideoArea.h"
#include "media/PlayerControl.h"

namespace velmira {

Playback::Playback(FileList& files, PlayerControl& player, VideoArea& display, ScrollBar& positionBar)
    : files_(files), player_(player), display_(display), positionBar_(positionBar) {}

std::optional<QString> Playback::deviceTypeFor(const QString& fileName) {
    static const std::array<std::pair<const char*, const char*>, 6> table{{
        {"wav", "WaveAudio"},
        {"avi", "AVIVideo"},
        {"mpg", "Motion Picture Experts Group"},
        {"mov", "QuickTime for Windows"},
        {"asf", "Microsoft Windows Media"},
        {"mid", "Standard MIDI file"},
    }};
    const QString last = fileName.right(7).toLower();
    for (const auto& [word, device] : table) {
        if (last == QLatin1String(word)) {
            return QString::fromLatin1(device);
        }
    }
    return std::nullopt;
}

// The player acts on a command as soon as it is written, so the name, device type and window must
// all be set before the open command. When no table row matches, the device type is not written
// and the player keeps the earlier one. If the open is refused, the play command finds nothing
// open and leaves the refusal on the status line.
void Playback::openSelected(const QString& openCommand, const QString& playCommand) {
    const QString folder = files_.path();
    player_.setDispatchProperty(DispatchId::Command, QStringLiteral("Close"));
    const QString name = files_.selectedFileName();
    player_.setDispatchProperty(DispatchId::FileName, joinPath(folder, name));
    if (const auto device = deviceTypeFor(name)) {
        player_.setDispatchProperty(DispatchId::DeviceType, *device);
    }
    player_.setDispatchProperty(DispatchId::DisplayWindow,
                                QVariant::fromValue<std::int32_t>(display_.handle()));
    player_.setDispatchProperty(DispatchId::Command, openCommand);
    player_.setDispatchProperty(DispatchId::Command, playCommand);
}

void Playback::play() {
    openSelected(QStringLiteral("Open"), QStringLiteral("Play"));
}

void Playback::replay() {
    openSelected(QStringLiteral("open"), QStringLiteral("play"));
}

void Playback::closeRequest() {
    player_.setDispatchProperty(DispatchId::Command, QStringLiteral("close"));
}

Integer Playback::barUnits(Long value, Long length) {
    constexpr Long barEnd = 32767;
    if (length <= barEnd) {
        return clampToInteger(value);
    }
    // With a length of 65534 and a value of 20000, this gives 20000 * 32767 / 65534 = 10000. The
    // clamp comes before the cast, so a position past the length ends at 32767.
    const double scaled = roundHalfEven(double(value) * barEnd / double(length));
    return clampToInteger(std::int64_t(std::clamp(scaled, -32768.0, double(barEnd))));
}

void Playback::positionReport() {
    const Long position = player_.dispatchProperty(DispatchId::Position).value<Long>();
    const Long length = player_.dispatchProperty(DispatchId::Length).value<Long>();
    const Integer value = barUnits(position, length);
    positionBar_.setValue(value);
    // The bar clamps a position beyond a maximum read earlier (before the file was open,
    // or for a shorter file), and may then not change at all: the maximum is read again, if
    // the clamp did not already do it, so that the thumb can follow.
    if (positionBar_.value() != value) {
        if (value > positionBar_.maximum()) {
            positionBarChange();
        }
        positionBar_.setValue(value);
    }
}

void Playback::positionBarChange() {
    const Long length = player_.dispatchProperty(DispatchId::Length).value<Long>();
    // Passing the length as its own value gives the bar's end: 20000 stays 20000, 65534 becomes
    // 32767.
    positionBar_.setMaximum(barUnits(length, length));
}

}  // namespace velmira
