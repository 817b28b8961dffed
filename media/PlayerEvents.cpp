/*
 * Routes the player's numbered events to the caller's handlers through one signal connection,
 * which owns the handlers and ends when either the player or the context is destroyed. Numbers
 * without a case are dropped.
 */
#include "media/PlayerEvents.h"

#include "media/PlayerControl.h"

namespace velmira {

void connectPlayerEvents(PlayerControl& player, QObject* context, PlayerEventHandlers handlers) {
    QObject::connect(&player, &PlayerControl::controlEvent, context,
                     [handlers = std::move(handlers)](int number, const QVariantList& arguments) {
                         // An event raised without arguments gives an invalid QVariant here, not
                         // an out-of-range read.
                         const QVariant argument = arguments.value(0);
                         switch (PlayerEvent(number)) {
                             case PlayerEvent::BackToStart:
                                 handlers.replay(argument);
                                 break;
                             case PlayerEvent::Stop:
                                 handlers.closeRequest(argument);
                                 break;
                             case PlayerEvent::PositionReport:
                                 handlers.positionReport();
                                 break;
                         }
                     });
}

}  // namespace velmira
