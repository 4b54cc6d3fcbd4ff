/*
 * A hand-driven MediaRoom for tests: the owner's calls are counted or recorded, pending connect
 * and disconnect callbacks are stored until the test completes them, and the driving methods
 * change the fake's participants and state and then call the matching listener callback. The
 * factory keeps a shared list of the rooms it made, and each room empties its own slot when
 * destroyed, so tests can tell which rooms are still alive.
 */
#include "room/media/testing/fake_media_room.h"

#include <algorithm>

namespace vl::room::testing {

FakeMediaRoom::~FakeMediaRoom() {
    // Lets the factory null this room's slot; the factory clears this callback first if it goes
    // away before the room.
    if (onDestroyed) onDestroyed();
}

void FakeMediaRoom::connect(const QString& u, const QString& t, ConnectDone done) {
    ++connectCalls;
    url = u;
    token = t;
    connectDone_ = std::move(done);
    // Connecting is reported at once; the stored callback waits for completeConnect or
    // rejectConnect.
    setState(ConnectionState::Connecting);
}

void FakeMediaRoom::disconnect(std::function<void()> done) {
    ++disconnectCalls;
    disconnectDone_ = std::move(done);
    // Without holdDisconnect the whole disconnect, including its callback, runs inside this call.
    if (!holdDisconnect) completeDisconnect();
}

std::optional<RoomParticipant> FakeMediaRoom::localParticipant() const { return local_; }

void FakeMediaRoom::readReceiverStats(const QString& identity, StatsDone done) {
    auto it = stats_.find(identity);
    // Answers synchronously, with an empty list for an identity given no stats.
    done(it == stats_.end() ? std::vector<ReceiverStats>{} : it->second);
}

std::optional<AudioLevelSample> FakeMediaRoom::latestAudioLevel(const QString& identity) const {
    auto it = levels_.find(identity);
    if (it == levels_.end()) return std::nullopt;
    return it->second;
}

void FakeMediaRoom::setMicrophoneEnabled(bool enabled, const QString& deviceId, EnableDone done) {
    enableCalls.push_back({TrackSource::Microphone, enabled, deviceId, std::move(done)});
}

void FakeMediaRoom::setCameraEnabled(bool enabled, const QString& deviceId, EnableDone done) {
    enableCalls.push_back({TrackSource::Camera, enabled, deviceId, std::move(done)});
}

void FakeMediaRoom::completeConnect() {
    // A default local participant with identity "local", so a connected room always has one.
    if (!local_) {
        RoomParticipant me;
        me.identity = QStringLiteral("local");
        me.isLocal = true;
        local_ = me;
    }
    setState(ConnectionState::Connected);
    // Taking the callback out first makes a second completion a no-op and lets the callback start
    // a new connect.
    if (auto done = std::exchange(connectDone_, {})) done(std::nullopt);
}

void FakeMediaRoom::rejectConnect(DisconnectReason reason, bool reportDisconnect) {
    state_ = ConnectionState::Disconnected;
    // A copy keeps each callback alive while it runs, even if it sets a new listener.
    auto listener = listener_;
    if (listener.connectionStateChanged) listener.connectionStateChanged(state_);
    if (auto done = std::exchange(connectDone_, {})) done(ConnectError{reason, QStringLiteral("refused")});
    // The disconnected callback is read from the live listener, so a listener set during the state
    // change receives it.
    if (reportDisconnect && listener_.disconnected) {
        auto disconnected = listener_.disconnected;
        disconnected(reason);
    }
}

void FakeMediaRoom::completeDisconnect() {
    // A second disconnect on an already disconnected room reports no state change or disconnect,
    // only its callback.
    const bool wasConnected = state_ != ConnectionState::Disconnected;
    state_ = ConnectionState::Disconnected;
    auto listener = listener_;
    if (wasConnected) {
        if (listener.connectionStateChanged) listener.connectionStateChanged(state_);
        if (listener.disconnected) listener.disconnected(DisconnectReason::ClientInitiated);
    }
    // The last thing: the owner may forget this room from inside.
    if (auto done = std::exchange(disconnectDone_, {})) done();
}

void FakeMediaRoom::setState(ConnectionState state) {
    state_ = state;
    if (auto f = listener_.connectionStateChanged) f(state);
}

// Unlike rejectConnect, no pending connect callback is answered.
void FakeMediaRoom::drop(DisconnectReason reason) {
    state_ = ConnectionState::Disconnected;
    auto listener = listener_;
    if (listener.connectionStateChanged) listener.connectionStateChanged(state_);
    if (listener.disconnected) listener.disconnected(reason);
}

void FakeMediaRoom::setLocal(RoomParticipant local) {
    // Forced, so tests need not set it.
    local.isLocal = true;
    local_ = std::move(local);
    if (auto f = listener_.participantChanged) f(local_->identity);
}

RoomParticipant* FakeMediaRoom::findRemote(const QString& identity) {
    for (RoomParticipant& p : remotes_)
        if (p.identity == identity) return &p;
    return nullptr;
}

void FakeMediaRoom::addRemote(RoomParticipant participant, bool notify) {
    const QString identity = participant.identity;
    remotes_.push_back(std::move(participant));
    if (auto f = listener_.participantConnected; f && notify) f(identity);
}

void FakeMediaRoom::updateRemote(RoomParticipant participant, bool notify) {
    const QString identity = participant.identity;
    // An unknown identity changes nothing but is still announced when notify is set.
    if (RoomParticipant* p = findRemote(identity)) *p = std::move(participant);
    if (auto f = listener_.participantChanged; f && notify) f(identity);
}

void FakeMediaRoom::removeRemote(const QString& identity, bool notify) {
    // Removes every participant with that identity.
    remotes_.erase(std::remove_if(remotes_.begin(), remotes_.end(),
                                  [&](const RoomParticipant& p) { return p.identity == identity; }),
                   remotes_.end());
    if (auto f = listener_.participantDisconnected; f && notify) f(identity);
}

void FakeMediaRoom::setSpeakers(const QStringList& identities) {
    // Everyone not listed, local included, stops speaking.
    for (RoomParticipant& p : remotes_) p.isSpeaking = identities.contains(p.identity);
    if (local_) local_->isSpeaking = identities.contains(local_->identity);
    if (auto f = listener_.activeSpeakersChanged) f(identities);
}

void FakeMediaRoom::setQuality(const QString& identity, ConnectionQuality quality) {
    if (RoomParticipant* p = findRemote(identity)) p->quality = quality;
    if (local_ && local_->identity == identity) local_->quality = quality;
    if (auto f = listener_.connectionQualityChanged) f(identity, quality);
}

void FakeMediaRoom::setCanPlayback(bool canPlayback) {
    canPlayback_ = canPlayback;
    if (auto f = listener_.audioPlaybackChanged) f(canPlayback);
}

void FakeMediaRoom::reportClientError(const QString& message) {
    if (auto f = listener_.clientError) f(message);
}

FakeMediaRoomFactory::~FakeMediaRoomFactory() {
    // Rooms that outlive the factory lose their callback, so their destruction touches nothing.
    for (FakeMediaRoom* room : *rooms_)
        if (room) room->onDestroyed = nullptr;
}

std::unique_ptr<MediaRoom> FakeMediaRoomFactory::create(const RoomOptions& options) {
    auto room = std::make_unique<FakeMediaRoom>(options);
    room->holdDisconnect = holdDisconnect;
    const size_t index = rooms_->size();
    rooms_->push_back(room.get());
    // The room holds only a weak reference and its index; indices stay valid because the list only
    // grows.
    std::weak_ptr<std::vector<FakeMediaRoom*>> weak = rooms_;
    room->onDestroyed = [weak, index] {
        if (auto rooms = weak.lock()) (*rooms)[index] = nullptr;
    };
    return room;
}

int FakeMediaRoomFactory::alive() const {
    return int(std::count_if(rooms_->begin(), rooms_->end(), [](FakeMediaRoom* r) { return r != nullptr; }));
}

} // namespace vl::room::testing
