#pragma once
// Media rooms over the media server's signalling protocol. SignalMediaRoomFactory takes the
// sockets and an engine maker (tests give fakes); SyntheticMediaRoomFactory is the application's
// choice while the media plane is synthetic: real WebSockets (to the hosts the check admits) and
// a SyntheticMediaEngine per room. A WebRTC engine takes the synthetic one's place later.
#include "room/media/engine/media_engine.h"
#include "room/media/engine/signal_socket.h"
#include "room/media/engine/websocket_signal_socket.h"
#include "room/media/media_room.h"

namespace vl {
class Clock;
class TimerFactory;
} // namespace vl

namespace vl::room {

class SignalMediaRoomFactory final : public MediaRoomFactory {
public:
    SignalMediaRoomFactory(Clock& clock, TimerFactory& timers, SignalSocketFactory& sockets, MediaEngineMaker engines)
        : clock_(clock), timers_(timers), sockets_(sockets), engines_(std::move(engines)) {}
    std::unique_ptr<MediaRoom> create(const RoomOptions& options) override;

private:
    Clock& clock_;
    TimerFactory& timers_;
    SignalSocketFactory& sockets_;
    MediaEngineMaker engines_;
};

class SyntheticMediaRoomFactory final : public MediaRoomFactory {
public:
    // `admit`: the client's host allow-list for the media server's sockets (none admits all).
    SyntheticMediaRoomFactory(Clock& clock, TimerFactory& timers, WebSocketSignalSockets::AddressCheck admit = {});
    std::unique_ptr<MediaRoom> create(const RoomOptions& options) override { return rooms_.create(options); }

private:
    WebSocketSignalSockets sockets_;
    SignalMediaRoomFactory rooms_;
};

} // namespace vl::room
