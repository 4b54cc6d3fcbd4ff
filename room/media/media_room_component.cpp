/*
 * Keeps one media room open for the wanted connection and replaces it by leaving the old room
 * first, opening the next only once every pending disconnect has completed. Each room gets a fresh
 * generation number, and its listener and connect callbacks carry that number. Once `current` no
 * longer matches, those callbacks are ignored, so a room being left never touches the view or the
 * report. Rooms being left wait in `closing_`, then move to `retired_` and are destroyed by the
 * zero-delay reaper rather than inside their own callback. Every change ends in `redraw`, which
 * rebuilds `view_`, sends video reception differences and signals `viewChanged`.
 */
#include "room/media/media_room_component.h"

#include "common/clock.h"
#include "common/timer.h"
#include "room/media/client_error_level.h"
#include "room/media/count_check.h"
#include "room/media/room_address.h"
#include "room/media/room_constants.h"
#include "room/media/room_log.h"

#include <algorithm>

namespace vl::room {

MediaRoomComponent::MediaRoomComponent(MediaRoomFactory& rooms, const Clock& clock, TimerFactory& timers, QUrl origin,
                                       RoomOptions options)
    : rooms_(rooms), clock_(clock), origin_(std::move(origin)), options_(options) {
    // The watchdog timer is armed and cancelled only through `applyWatchdog`; when it fires,
    // `watchdogFiredNow` leaves the room as lost.
    watchdogTimer_ = timers.create([this] { watchdogFiredNow(); });
    countTimer_ = timers.create([this] { countTick(); }, true);
    // Destroying retired rooms here runs from a timer callback, never from the room's own
    // disconnect callback.
    reaper_ = timers.create([this] { retired_.clear(); });
}

MediaRoomComponent::~MediaRoomComponent() {
    // Members are destroyed in reverse declaration order, which would take the timers first. The
    // explicit clears below make the rooms go first.
    close();
    // Rooms go before the timers; their pending callbacks are dropped with them.
    closing_.clear();
    retired_.clear();
}

void MediaRoomComponent::setEvents(Events events) { events_ = std::move(events); }

void MediaRoomComponent::setConnection(std::optional<RoomConnection> connection) {
    // The same pair again is a no-op, so the live room is neither left nor reconnected.
    if (closed_ || connection == wanted_) return;
    wanted_ = std::move(connection);
    // A new connection, or none, clears the lost mark, so a later token may open a room again.
    lostLeft_ = false;
    if (room_) leaveRoom();
    // The old room's disconnect may have completed inside leaveRoom() and opened the new one.
    if (wanted_ && !room_ && closing_.empty())
        openRoom();
    else
        redraw();
}

void MediaRoomComponent::setReceiveVideo(WantVideo want) {
    want_ = std::move(want);
    redraw();
}

void MediaRoomComponent::setLostHint(std::optional<qint64> lostHintMs) {
    lostHint_ = lostHintMs;
    // The hint only re-plans the watchdog while a room exists. Without a room it is just stored,
    // for use at the next state change.
    if (room_) applyWatchdog(watchdogOnHint(watchdog_, lostHint_));
}

void MediaRoomComponent::startAudio() {
    // A failed room has no client to start audio on, so the press is dropped.
    if (room_ && !failed_) room_->startAudio();
}

void MediaRoomComponent::close() {
    if (closed_) return;
    // Set first, so `report` and `disconnectDone` see the component as closed even when the
    // disconnect completes inside `leaveRoom`.
    closed_ = true;
    events_ = {};
    wanted_.reset();
    if (room_) leaveRoom();
    stopTimers();
    // A default view reads as Idle, since `wanted_` is now empty.
    view_ = RoomView{};
}

bool MediaRoomComponent::leaving() const {
    return leaveStartedMs_ && clock_.monotonicMs() - *leaveStartedMs_ < kLeaveGraceMs;
}

// Builds the callbacks for one room. All but `clientError` are gated on the room still being the
// current one, so events of a room being left are dropped. Client errors are always logged.
MediaRoomListener MediaRoomComponent::listenerFor(quint64 generation) {
    MediaRoomListener l;
    auto redrawIfCurrent = [this, generation] {
        if (current(generation)) redraw();
    };
    l.connectionStateChanged = [this, generation](ConnectionState s) { stateChanged(generation, s); };
    l.disconnected = [this, generation](DisconnectReason r) { disconnected(generation, r); };
    l.reconnected = redrawIfCurrent;
    l.participantConnected = [redrawIfCurrent](const QString&) { redrawIfCurrent(); };
    l.participantDisconnected = [redrawIfCurrent](const QString&) { redrawIfCurrent(); };
    l.participantChanged = [redrawIfCurrent](const QString&) { redrawIfCurrent(); };
    l.activeSpeakersChanged = [redrawIfCurrent](const QStringList&) { redrawIfCurrent(); };
    l.connectionQualityChanged = [redrawIfCurrent](const QString&, ConnectionQuality) { redrawIfCurrent(); };
    l.audioPlaybackChanged = [redrawIfCurrent](bool) { redrawIfCurrent(); };
    l.clientError = [this](const QString& message) { clientError(message); };
    return l;
}

void MediaRoomComponent::openRoom() {
    // The generation is bumped before the room exists, so callbacks of every earlier room stop
    // being current.
    const quint64 generation = ++generation_;
    room_ = rooms_.create(options_);
    failed_ = false;
    reported_ = false;
    clientState_ = ConnectionState::Connecting;
    watchdog_ = {};
    turnedOff_.clear();
    // -1 marks no live count drawn yet for this room.
    drawnCount_ = -1;
    room_->setListener(listenerFor(generation));
    countTimer_->start(kRosterSyncMs);
    qCDebug(lcRoom) << "[room] connecting, room" << generation;
    room_->connect(roomAddress(wanted_->url, origin_), wanted_->token,
                   [this, generation](const std::optional<ConnectError>& error) { connectDone(generation, error); });
    // The connect callback or an event handler may have left or replaced the room during
    // `connect`; the redraw is then skipped.
    if (current(generation)) redraw();
}

// Requires `room_`. Afterwards `room_` is null, so `state()` reads Connecting or Disconnected
// until a new room opens.
void MediaRoomComponent::leaveRoom() {
    const quint64 generation = generation_;
    std::unique_ptr<MediaRoom> room = std::move(room_);
    // With the listener cleared first, nothing of this room reaches the view any more.
    room->setListener({});
    stopTimers();
    watchdog_ = {};
    // Starts the window used by `leaving()` and by `clientErrorLevel`.
    leaveStartedMs_ = clock_.monotonicMs();
    qCDebug(lcRoom) << "[room] leaving room" << generation;
    MediaRoom* raw = room.get();
    // Parked under its generation before `disconnect`, so `disconnectDone` finds it even when
    // called synchronously.
    closing_[generation] = std::move(room);
    // The last call: the disconnect may complete from inside it.
    raw->disconnect([this, generation] { disconnectDone(generation); });
}

void MediaRoomComponent::connectDone(quint64 generation, const std::optional<ConnectError>& error) {
    // Also covers a connect rejected because our own leave cancelled it: that is neither a failure
    // nor reported.
    if (!current(generation)) return; // a room already left: its connect was cancelled
    if (!error) {
        qCInfo(lcRoom) << "[room] connected, room" << generation;
        room_->startAudio();
        if (current(generation)) redraw();
        return;
    }
    qCInfo(lcRoom).noquote() << "[room] connect refused:" << error->message;
    failed_ = true;
    clientState_ = ConnectionState::Disconnected;
    stopTimers();
    // The view shows Failed before `left` is called.
    redraw();
    // For example, a JoinFailure rejection is reported as Other with no lost moment.
    if (current(generation)) report(leaveReasonFrom(error->reason), std::nullopt);
}

void MediaRoomComponent::disconnectDone(quint64 generation) {
    auto it = closing_.find(generation);
    if (it != closing_.end()) {
        retired_.push_back(std::move(it->second));
        closing_.erase(it);
        // A zero delay destroys the room on the next timer turn, after this callback has returned.
        reaper_->start(0);
    }
    if (closed_ || !closing_.empty()) return;
    // The lost mark blocks reconnecting with the token whose room was left as lost.
    if (wanted_ && !room_ && !lostLeft_) openRoom();
}

void MediaRoomComponent::stateChanged(quint64 generation, ConnectionState state) {
    if (!current(generation)) return;
    // After a rejected connect, later client states cannot hide the failure.
    if (!failed_) clientState_ = state;
    applyWatchdog(watchdogOnState(watchdog_, state, clock_.monotonicMs(), lostHint_));
    redraw();
}

void MediaRoomComponent::disconnected(quint64 generation, DisconnectReason reason) {
    if (!current(generation)) return;
    clientState_ = ConnectionState::Disconnected;
    // Taken before the report; it holds the lost moment only when a reconnection preceded the
    // disconnect.
    const std::optional<qint64> lostSince = watchdogLostSince(watchdog_, lostHint_);
    stopTimers();
    redraw();
    // The room stays in `room_`, so `state()` reads Disconnected from `clientState_` rather than
    // Idle.
    if (current(generation)) report(leaveReasonFrom(reason), lostSince);
}

void MediaRoomComponent::clientError(const QString& message) {
    if (clientErrorLevel(message, leaveStartedMs_, clock_.monotonicMs()) == ClientErrorLevel::Debug)
        qCDebug(lcRoom).noquote() << "[room] media client while leaving:" << message;
    else
        qCWarning(lcRoom).noquote() << "[room] media client error:" << message;
}

void MediaRoomComponent::applyWatchdog(const WatchdogStep& step) {
    switch (step.timer) {
    case WatchdogStep::Timer::Keep: break;
    case WatchdogStep::Timer::Cancel: watchdogTimer_->stop(); break;
    case WatchdogStep::Timer::Arm:
        // The delay is clamped to 0, so a due moment already past fires at once. For example, a
        // hint 20 s back, limited to 15 s, makes the delay 45 000 ms instead of 60 000.
        watchdogTimer_->start(std::max<qint64>(0, step.dueMs - clock_.monotonicMs()));
        break;
    }
}

void MediaRoomComponent::watchdogFiredNow() {
    if (!room_) return;
    // `lostSince` must be read before `leaveRoom`, which resets `watchdog_`.
    watchdogFired(watchdog_);
    const std::optional<qint64> lostSince = watchdogLostSince(watchdog_, lostHint_);
    qCInfo(lcRoom) << "[room] still reconnecting after" << kReconnectWindowMs << "ms: leaving as lost";
    // The client would keep reconnecting with a token the server no longer accepts.
    lostLeft_ = true;
    leaveRoom();
    redraw();
    report(LeaveReason::Lost, lostSince);
}

void MediaRoomComponent::countTick() {
    if (!room_ || failed_) return;
    // Catches joins and leaves that arrived without an event. A swap of one person for another
    // keeps the count and waits for the next event.
    if (countCheckRedraws(drawnCount_, room_->remoteParticipantCount())) redraw();
}

void MediaRoomComponent::stopTimers() {
    watchdogTimer_->stop();
    countTimer_->stop();
}

void MediaRoomComponent::report(LeaveReason reason, std::optional<qint64> lostSince) {
    // At most one report per room: `reported_` is reset only in `openRoom`. Leaves the client
    // started itself, and anything after `close`, are never reported.
    if (reason == LeaveReason::Client || reported_ || closed_) return;
    reported_ = true;
    qCInfo(lcRoom) << "[room] left:" << leaveReasonName(reason);
    if (auto left = events_.left) left(reason, lostSince);
}

RoomState MediaRoomComponent::state() const {
    if (!wanted_) return RoomState::Idle;
    // With no room while a connection is wanted, either the lost token waits for a new one, or a
    // new room waits for the old disconnect.
    if (!room_) return lostLeft_ ? RoomState::Disconnected : RoomState::Connecting; // waiting for the old room
    if (failed_) return RoomState::Failed;
    return roomStateFrom(clientState_);
}

void MediaRoomComponent::redraw() {
    // A redraw triggered from inside `drawOnce`, for example by a listener callback during
    // `receiveVideo`, is folded into another pass of the loop. `viewChanged` then fires once,
    // after the last pass.
    if (redrawing_) {
        redrawAgain_ = true;
        return;
    }
    redrawing_ = true;
    do {
        redrawAgain_ = false;
        drawOnce();
    } while (redrawAgain_);
    redrawing_ = false;
    if (auto changed = events_.viewChanged) changed();
}

void MediaRoomComponent::drawOnce() {
    RoomSnapshot snapshot;
    snapshot.state = state();
    // Only a connected, non-failed room is read; otherwise the snapshot carries just the state.
    const bool live = room_ && !failed_;
    if (live) {
        snapshot.local = room_->localParticipant();
        snapshot.remotes = room_->remoteParticipants();
        snapshot.canPlaybackAudio = room_->canPlaybackAudio();
        snapshot.room = room_.get();
    }
    view_ = buildRoomView(snapshot);
    // Stores the count the count check compares against; -1 without a live room.
    drawnCount_ = live ? int(snapshot.remotes.size()) : -1;
    if (!live) return;
    // The plan is worked out against `turnedOff_`, so only identities whose reception differs from
    // the last sent state get a call.
    const VideoReceivePlan plan = planVideoReceive(snapshot.remotes, want_, turnedOff_);
    MediaRoom* room = room_.get();
    for (const QString& identity : plan.turnOff) room->receiveVideo(identity, false);
    for (const QString& identity : plan.lift) room->receiveVideo(identity, true);
}

} // namespace vl::room
