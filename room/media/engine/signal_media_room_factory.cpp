/*
 * Builds SignalMediaRooms: one factory passes its shared clock, timers and socket factory to each
 * room together with a new engine from its maker; the other pairs WebSocket sockets with a
 * SyntheticMediaEngine per room that uses the same sockets.
 */
#include "room/media/engine/signal_media_room_factory.h"

#include "room/media/engine/signal_media_room.h"
#include "room/media/engine/synthetic_media_engine.h"

namespace vl::room {

std::unique_ptr<MediaRoom> SignalMediaRoomFactory::create(const RoomOptions& options) {
    // A new engine is made for each room.
    return std::make_unique<SignalMediaRoom>(options, clock_, timers_, sockets_, engines_());
}

// sockets_ is declared before rooms_, so it is built first and can be passed by reference to
// rooms_ and to each engine the lambda makes.
SyntheticMediaRoomFactory::SyntheticMediaRoomFactory(Clock& clock, TimerFactory& timers,
                                                     WebSocketSignalSockets::AddressCheck admit)
    : sockets_(std::move(admit)),
      rooms_(clock, timers, sockets_, [&clock, &timers, this] {
          return std::make_unique<SyntheticMediaEngine>(clock, timers, sockets_);
      }) {}

} // namespace vl::room
