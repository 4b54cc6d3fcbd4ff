/*
 * Maps the media client's connection state onto the room state, and names each room state in
 * lowercase text, which the tests print beside failures.
 */
#include "room/media/room_state.h"

namespace vl::room {

RoomState roomStateFrom(ConnectionState state) {
    switch (state) {
    case ConnectionState::Connecting: return RoomState::Connecting;
    case ConnectionState::Connected: return RoomState::Connected;
    case ConnectionState::Reconnecting:
    case ConnectionState::SignalReconnecting: return RoomState::Reconnecting;
    case ConnectionState::Disconnected: return RoomState::Disconnected;
    }
    // Reached only for a value outside the listed enumerators; it is read as Disconnected.
    return RoomState::Disconnected;
}

const char* roomStateName(RoomState state) {
    switch (state) {
    case RoomState::Idle: return "idle";
    case RoomState::Connecting: return "connecting";
    case RoomState::Connected: return "connected";
    case RoomState::Reconnecting: return "reconnecting";
    case RoomState::Disconnected: return "disconnected";
    case RoomState::Failed: return "failed";
    }
    return "?";
}

} // namespace vl::room
