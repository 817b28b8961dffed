#pragma once

#include <cstdint>

namespace velmira {

// The player control's properties, known by dispatch ID.
enum class DispatchId : std::int32_t {
    DeviceType = 21,
    FileName = 22,
    Command = 23,
    Length = 36,
    Position = 37,
    NotifyInterval = 45,  // the interval of position reports, in milliseconds
    DisplayWindow = 49,
    Visible = std::int32_t(0x80010007u),
};

// The player control's events, known by their place in its list of events.
enum class PlayerEvent : int {
    BackToStart = 13,     // the user pressed "back to start"
    Stop = 16,            // the user pressed stop
    PositionReport = 37,  // raised every notify interval while a device is open
};

}  // namespace velmira
