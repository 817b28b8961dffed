#pragma once

#include <QVariant>
#include <functional>

class QObject;

namespace velmira {

class PlayerControl;

// What the program does on the player's events.
struct PlayerEventHandlers {
    std::function<void(const QVariant& argument)> replay;        // event 13
    std::function<void(const QVariant& argument)> closeRequest;  // event 16
    std::function<void()> positionReport;                        // event 37
};

// Hands each event that the player raises to its handler, for as long as context lives. The
// window and the media tests wire the player through this one place.
void connectPlayerEvents(PlayerControl& player, QObject* context, PlayerEventHandlers handlers);

}  // namespace velmira
