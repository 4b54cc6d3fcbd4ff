/*
 * Drives one media room through the phases Idle, Joining, Connected, Resuming and Closed over a
 * signalling socket. Decoded server messages go to the roster, the publisher, the keepalive and
 * the receive settings, and what changes is passed on to the engine and the listener. Each
 * socket's callbacks carry a generation number, so events from a socket that has been replaced are
 * dropped. Each teardown raises epoch_, so a listener callback that leaves the room stops the rest
 * of the current delivery. Timers hold every deadline: the join, each resume attempt, the whole
 * resume window, the settings flush and the deferred destruction of old sockets.
 */
#include "room/media/engine/signal_media_room.h"

#include "common/clock.h"
#include "common/timer.h"
#include "room/media/engine/media_log.h"
#include "room/media/engine/signal_constants.h"
#include "room/media/engine/signal_mapping.h"
#include "room/media/engine/signal_urls.h"
#include "room/signal/signal_codec.h"

#include <algorithm>

namespace vl::room {
namespace {

// Log text for each state; the fallback only covers a value outside the enum.
const char* stateName(ConnectionState state) {
    switch (state) {
    case ConnectionState::Disconnected: return "disconnected";
    case ConnectionState::Connecting: return "connecting";
    case ConnectionState::Connected: return "connected";
    case ConnectionState::Reconnecting: return "reconnecting";
    case ConnectionState::SignalReconnecting: return "signal reconnecting";
    }
    return "?";
}

} // namespace

// Each helper and timer reaches the room through callbacks that capture this; the destructor
// clears the publisher's callbacks and stops the engine before the members go.
SignalMediaRoom::SignalMediaRoom(const RoomOptions& options, Clock& clock, TimerFactory& timers,
                                 SignalSocketFactory& sockets, std::unique_ptr<MediaEngine> engine)
    : options_(options), clock_(clock), sockets_(sockets), engine_(std::move(engine)),
      settings_(options.adaptiveStream) {
    // The publisher's requests go through send, which drops them unless the room is Connected and
    // has a socket.
    publisher_ = std::make_unique<LocalPublisher>(*engine_, timers, options_);
    publisher_->setEvents({[this](const signal::Request& r) { send(r); },
                           [this] {
                               // Reported only once the roster has the local identity, that is
                               // after a join.
                               if (auto f = listener_.participantChanged; f && roster_.joined()) f(roster_.localIdentity());
                           }});
    keepalive_ = std::make_unique<SignalKeepalive>(clock_, timers);
    // Pings go out through send; a missed pong counts as a lost connection only while Connected,
    // so during a join the join timer decides instead.
    keepalive_->setEvents({[this](const signal::Ping& ping) { send(ping); },
                           [this] {
                               if (phase_ == Phase::Connected) signalLost("no answer to pings");
                           }});
    // Started once the socket is asked to open; the phase check makes a late firing after a join
    // or a teardown do nothing.
    joinTimer_ = timers.create([this] {
        if (phase_ == Phase::Joining)
            connectFailed(DisconnectReason::JoinFailure, QStringLiteral("no join response from the media server"));
    });
    // Runs the delay that scheduleResume chose for the next attempt.
    resumeTimer_ = timers.create([this] { resumeAttempt(); });
    // Caps a single resume attempt: the hung socket is retired, which also stops its later events
    // by generation, and the next attempt is scheduled.
    attemptTimer_ = timers.create([this] {
        if (phase_ != Phase::Resuming) return;
        qCInfo(lcMedia) << "[media] resume attempt" << resumeAttempt_ << "timed out";
        retireSocket();
        scheduleResume();
    });
    // Started when signalling is lost; if the room is still Resuming when it fires, the room is
    // left with SignalClose.
    resumeWindowTimer_ = timers.create([this] {
        if (phase_ != Phase::Resuming) return;
        qCInfo(lcMedia) << "[media] signalling not resumed within" << kResumeWindowMs << "ms: leaving";
        leave(DisconnectReason::SignalClose);
    });
    // Collects settings changes so that a burst of them goes out as one flush.
    flushTimer_ = timers.create([this] { flushSettings(); });
    // Zero-delay timer that destroys retired sockets outside their own event handlers.
    reaper_ = timers.create([this] { retired_.clear(); });
    // A change in one track's demand re-evaluates only that track's receive settings.
    engine_->setEvents({[this](const QString& trackId) { refreshSettings({trackId}); },
                        [this](const QString& message) {
                            if (auto f = listener_.clientError) f(message);
                        }});
}

// Raising epoch_ and clearing the listener make any delivery loop still on the stack stop.
// connectDone_ is dropped without being called, so a pending connect gets no answer.
SignalMediaRoom::~SignalMediaRoom() {
    ++epoch_;
    listener_ = {};
    connectDone_ = nullptr;
    // Dropped without a leave: for the server this is a lost connection (the same participant may
    // come back within its grace), as a closed window is.
    if (socket_) socket_->close();
    socket_.reset();
    retired_.clear();
    // Callbacks are cleared first, so nothing abandon triggers reaches the room that is being
    // destroyed.
    publisher_->setEvents({});
    publisher_->abandon();
    engine_->stop();
}

// --- MediaRoom ---------------------------------------------------------------------------------

void SignalMediaRoom::connect(const QString& url, const QString& token, ConnectDone done) {
    // A second connect is refused at once through its own callback; the connect already running is
    // not touched.
    if (phase_ != Phase::Idle && phase_ != Phase::Closed) {
        if (done) done(ConnectError{DisconnectReason::JoinFailure, QStringLiteral("the room is already connected")});
        return;
    }
    baseUrl_ = url;
    token_ = token;
    connectDone_ = std::move(done);
    phase_ = Phase::Joining;
    // This address holds the token; only loggableAddress of it reaches the log.
    const QUrl address = signalUrl(url, token);
    qCInfo(lcMedia).noquote() << "[media] connecting to" << loggableAddress(address);
    // The state callback may disconnect the room. Then epoch_ has moved on, or phase_ is no longer
    // Joining, and connect stops before opening a socket.
    const quint64 epoch = epoch_;
    setState(ConnectionState::Connecting);
    if (!live(epoch) || phase_ != Phase::Joining) return;
    // False when the socket factory returns no socket, for example when its address check refuses
    // the host.
    if (!openSocket(address)) {
        connectFailed(DisconnectReason::JoinFailure, QStringLiteral("the media address is not usable"));
        return;
    }
    // The join deadline starts only once a socket exists.
    joinTimer_->start(kJoinTimeoutMs);
}

void SignalMediaRoom::disconnect(std::function<void()> done) {
    const Phase phase = phase_;
    // Nothing to leave: done runs at once and no event is reported.
    if (phase == Phase::Idle || phase == Phase::Closed) {
        if (done) done();
        return;
    }
    qCInfo(lcMedia) << "[media] leaving the room";
    // A leave goes out only when Connected, and it has to go before teardown retires the socket.
    if (phase == Phase::Connected) send(signal::Leave{false, signal::DisconnectReason::ClientInitiated, signal::LeaveAction::Disconnect});
    // Taken out before teardown, so a connect still running is answered with ClientInitiated once
    // the room is already Closed.
    ConnectDone cancelled = std::exchange(connectDone_, {});
    teardown();
    // Read after teardown has raised epoch_, so only a further leave from inside a callback stops
    // the later steps.
    const quint64 epoch = epoch_;
    if (cancelled) cancelled(ConnectError{DisconnectReason::ClientInitiated, QStringLiteral("cancelled by the application")});
    if (live(epoch)) setState(ConnectionState::Disconnected);
    if (live(epoch))
        if (auto f = listener_.disconnected) f(DisconnectReason::ClientInitiated);
    // The last thing: the owner may forget this room from inside.
    if (done) done();
}

// Nullopt before a join and after a teardown, since teardown clears the roster; publications come
// from the publisher, not the roster.
std::optional<RoomParticipant> SignalMediaRoom::localParticipant() const {
    std::optional<RoomParticipant> local = roster_.localBase();
    if (local) local->publications = publisher_->publications();
    return local;
}

void SignalMediaRoom::startAudio() {
    // Audio output needs no user action here: playback always runs.
}

void SignalMediaRoom::setAudioGain(const QString& identity, double gain) { engine_->setAudioGain(identity, gain); }

// An unknown identity gives an empty list, so nothing changes and nothing is sent.
void SignalMediaRoom::receiveVideo(const QString& identity, bool receive) {
    const QStringList sids = roster_.trackSids(identity, TrackSource::Camera);
    settings_.setTurnedOff(sids, !receive);
    refreshSettings(sids);
}

// A null track or a null sink is ignored.
void SignalMediaRoom::attachVideo(const TrackHandle& track, QVideoSink* sink, QSize size) {
    if (track.isNull() || !sink) return;
    engine_->attachVideo(track.id, sink, size);
}

void SignalMediaRoom::detachVideo(const TrackHandle& track, QVideoSink* sink) {
    if (track.isNull()) return;
    engine_->detachVideo(track.id, sink);
}

// The stats are read synchronously, so done runs before this returns.
void SignalMediaRoom::readReceiverStats(const QString& identity, StatsDone done) {
    if (done) done(engine_->receiverStats(identity));
}

std::optional<AudioLevelSample> SignalMediaRoom::latestAudioLevel(const QString& identity) const {
    return engine_->latestAudioLevel(identity);
}

// Before a join the permissions are the default ones and "connected" is false; the publisher
// answers that with its own error.
void SignalMediaRoom::setMicrophoneEnabled(bool enabled, const QString& deviceId, EnableDone done) {
    const std::optional<RoomParticipant> local = roster_.localBase();
    publisher_->setEnabled(TrackSource::Microphone, enabled, deviceId, phase_ == Phase::Connected,
                           local ? local->permissions : PublishPermissions{}, std::move(done));
}

void SignalMediaRoom::setCameraEnabled(bool enabled, const QString& deviceId, EnableDone done) {
    const std::optional<RoomParticipant> local = roster_.localBase();
    publisher_->setEnabled(TrackSource::Camera, enabled, deviceId, phase_ == Phase::Connected,
                           local ? local->permissions : PublishPermissions{}, std::move(done));
}

// --- Sockets -----------------------------------------------------------------------------------

bool SignalMediaRoom::openSocket(const QUrl& url) {
    // Retiring first closes the old socket and invalidates its generation. The new value is then
    // captured by the callbacks: for example, retiring raises 4 to 5, the increment gives 6, and
    // only events tagged 6 are accepted.
    retireSocket();
    const quint64 generation = ++socketGeneration_;
    SignalSocketEvents events;
    events.opened = [this, generation] { socketOpened(generation); };
    events.binary = [this, generation](const QByteArray& frame) { socketBinary(generation, frame); };
    events.closed = [this, generation](const SocketClose& close) { socketClosed(generation, close); };
    socket_ = sockets_.open(url, std::move(events));
    return socket_ != nullptr;
}

// The generation rises even when there is no socket, so events already queued for an earlier one
// are ignored.
void SignalMediaRoom::retireSocket() {
    ++socketGeneration_;
    if (!socket_) return;
    socket_->close();
    // Never destroyed from inside its own event: later.
    retired_.push_back(std::move(socket_));
    // The socket is destroyed on the next turn of the event loop, not inside the call stack that
    // retired it.
    reaper_->start(0);
}

// An open matters only while resuming: a resumed socket counts as resumed when it opens, whereas a
// join waits for the JoinResponse.
void SignalMediaRoom::socketOpened(quint64 generation) {
    if (generation != socketGeneration_) return;
    if (phase_ == Phase::Resuming) resumed();
}

void SignalMediaRoom::socketBinary(quint64 generation, const QByteArray& frame) {
    if (generation != socketGeneration_) return;
    // Frames that cannot be decoded are dropped without closing the connection.
    signal::Decoded<signal::Response> decoded = signal::decodeResponse(frame);
    if (!decoded.ok()) return; // the codec logged what it was
    handle(*decoded.message);
}

void SignalMediaRoom::socketClosed(quint64 generation, const SocketClose& close) {
    if (generation != socketGeneration_) return;
    // Closed already: nothing more comes from it. Destroyed later, not inside its own event.
    ++socketGeneration_;
    if (socket_) {
        retired_.push_back(std::move(socket_));
        reaper_->start(0);
    }
    switch (phase_) {
    case Phase::Joining:
        // An HTTP status means the server refused the upgrade, for example 401 gives "(HTTP 401)".
        // Without one, close.opened tells a connection that closed early from a server that was
        // never reached.
        if (close.httpStatus) {
            connectFailed(DisconnectReason::JoinFailure,
                          QStringLiteral("the media server refused the connection (HTTP %1)").arg(*close.httpStatus));
        } else {
            connectFailed(DisconnectReason::JoinFailure,
                          close.opened ? QStringLiteral("the signalling connection closed before the join")
                                       : QStringLiteral("the media server could not be reached"));
        }
        return;
    // A drop while connected starts the resume.
    case Phase::Connected: signalLost("the signalling connection closed"); return;
    case Phase::Resuming:
        attemptTimer_->stop();
        // A refusal leaves; a server that is unavailable for now (5xx) is tried again within the
        // window, like one that cannot be reached.
        if (close.httpStatus && *close.httpStatus < 500) {
            qCInfo(lcMedia) << "[media] the server refused to resume (HTTP" << *close.httpStatus << "): leaving";
            leave(DisconnectReason::SignalClose);
            return;
        }
        scheduleResume();
        return;
    case Phase::Idle:
    case Phase::Closed: return;
    }
}

// Requests made while Joining or Resuming are dropped here; resumed() sends the publisher's state
// and the settings again.
void SignalMediaRoom::send(const signal::Request& request) {
    if (!socket_ || phase_ != Phase::Connected) return;
    socket_->sendBinary(signal::encodeRequest(request));
}

// --- Server messages ---------------------------------------------------------------------------

void SignalMediaRoom::handle(const signal::Response& response) {
    // Before the join, only a JoinResponse or a Leave has any effect.
    if (phase_ == Phase::Joining) {
        if (const auto* join = std::get_if<signal::JoinResponse>(&response)) joined(*join);
        else if (const auto* leave = std::get_if<signal::Leave>(&response)) serverLeave(*leave);
        // Anything else before the join means nothing yet.
        return;
    }
    // While Resuming or Closed, nothing from a socket is handled.
    if (phase_ != Phase::Connected) return;
    std::visit(
        [this](const auto& m) {
            using T = std::decay_t<decltype(m)>;
            // A JoinResponse on a connected socket, such as after a resume, re-syncs the roster
            // and reports the differences.
            if constexpr (std::is_same_v<T, signal::JoinResponse>) {
                joined(m);
            } else if constexpr (std::is_same_v<T, signal::ParticipantUpdate>) {
                participantsUpdated(m);
            } else if constexpr (std::is_same_v<T, signal::TrackPublished>) {
                // A confirmation nobody waits for any more (its wait timed out): keep that track
                // silent rather than leave it looking live to the others.
                if (!publisher_->trackPublished(m) && !m.track.sid.isEmpty() && !m.track.muted)
                    send(signal::MuteTrack{m.track.sid, true});
            } else if constexpr (std::is_same_v<T, signal::TrackUnpublished>) {
                // The publisher drops its record of the track, so the next enable publishes again.
                publisher_->trackUnpublished(m.trackSid);
            } else if constexpr (std::is_same_v<T, signal::MuteTrack>) {
                serverMute(m);
            } else if constexpr (std::is_same_v<T, signal::SpeakersChanged>) {
                // A list comes back only when the speakers changed, so repeated updates stay
                // silent.
                if (std::optional<QStringList> speakers = roster_.applySpeakers(m))
                    if (auto f = listener_.activeSpeakersChanged) f(*speakers);
            } else if constexpr (std::is_same_v<T, signal::ConnectionQualityUpdate>) {
                // Each change is reported separately, and the loop stops if a callback left the
                // room.
                const quint64 epoch = epoch_;
                for (const auto& [identity, quality] : roster_.applyQuality(m)) {
                    if (!live(epoch)) return;
                    if (auto f = listener_.connectionQualityChanged) f(identity, quality);
                }
            } else if constexpr (std::is_same_v<T, signal::Leave>) {
                serverLeave(m);
            } else if constexpr (std::is_same_v<T, signal::RefreshToken>) {
                // The newest token is used for later resume addresses and is passed to the engine.
                token_ = m.token;
                engine_->updateToken(m.token);
            } else if constexpr (std::is_same_v<T, signal::Pong>) {
                keepalive_->pongReceived(m);
            }
        },
        response);
}

// first tells the initial join apart from a resync on a resumed socket. The keepalive restarts
// each time with the server's interval and timeout.
void SignalMediaRoom::joined(const signal::JoinResponse& join) {
    const bool first = phase_ == Phase::Joining;
    joinTimer_->stop();
    const SignalRoster::Changes changes = roster_.reset(join);
    localSid_ = join.participant.sid;
    pingIntervalSec_ = join.pingIntervalSec;
    pingTimeoutSec_ = join.pingTimeoutSec;
    keepalive_->start(pingIntervalSec_, pingTimeoutSec_);
    if (first) {
        phase_ = Phase::Connected;
        qCInfo(lcMedia).noquote() << "[media] joined room" << join.room.name << "as" << join.participant.identity << "with"
                                  << join.otherParticipants.size() << "others";
        // The engine starts only on the first join, with the address and token given to connect.
        engine_->start(MediaSession{baseUrl_, token_, join.participant.identity, join.participant.name});
    }
    // The engine and the receive settings follow the new roster before any event goes out.
    syncTracks();
    const quint64 epoch = epoch_;
    // The first join reports the state and the connect result, with no per-participant events; a
    // later join reports the roster's changes.
    if (first) {
        setState(ConnectionState::Connected);
        if (!live(epoch)) return;
        if (ConnectDone done = std::exchange(connectDone_, {})) done(std::nullopt);
        return;
    }
    emitChanges(changes);
}

void SignalMediaRoom::participantsUpdated(signal::ParticipantUpdate update) {
    const SignalRoster::Changes changes = roster_.apply(std::move(update));
    // Updates older than the known versions produce no changes, so nothing is synced or reported.
    if (changes.empty()) return;
    syncTracks();
    emitChanges(changes);
}

void SignalMediaRoom::serverMute(const signal::MuteTrack& mute) {
    // The publisher handles mutes of its own tracks. Otherwise the roster applies the mute to a
    // remote track and returns an identity only when something changed.
    if (publisher_->serverMuted(mute)) return;
    if (std::optional<QString> identity = roster_.applyRemoteMute(mute)) {
        syncTracks();
        if (auto f = listener_.participantChanged) f(*identity);
    }
}

void SignalMediaRoom::serverLeave(const signal::Leave& leave) {
    const DisconnectReason reason = disconnectReasonFrom(leave.reason);
    // A leave during the join rejects the connect with the server's reason, for example
    // RoomDeleted.
    if (phase_ == Phase::Joining) {
        connectFailed(reason, QStringLiteral("the media server turned the join down"));
        return;
    }
    if (leave.action == signal::LeaveAction::Resume) {
        signalLost("the server asked to resume");
        return;
    }
    qCInfo(lcMedia) << "[media] the server ended the connection:" << disconnectReasonName(reason);
    // this-> is needed because the parameter named leave hides the method.
    this->leave(reason);
}

// --- Connection life ---------------------------------------------------------------------------

void SignalMediaRoom::connectFailed(DisconnectReason reason, const QString& message) {
    // Order: state, then the connect result, then disconnected. Each step is skipped if a callback
    // left the room in between.
    qCInfo(lcMedia).noquote() << "[media] connect failed:" << message;
    ConnectDone done = std::exchange(connectDone_, {});
    teardown();
    const quint64 epoch = epoch_;
    setState(ConnectionState::Disconnected);
    if (!live(epoch)) return;
    if (done) done(ConnectError{reason, message});
    if (!live(epoch)) return;
    if (auto f = listener_.disconnected) f(reason);
}

// The old socket is retired and the keepalive stopped. The settings forget what was sent, so the
// flush after a resume repeats it. The window is measured from this moment.
void SignalMediaRoom::signalLost(const char* why) {
    qCInfo(lcMedia) << "[media] signalling lost:" << why << "- resuming";
    retireSocket();
    keepalive_->stop();
    settings_.forgetSent();
    phase_ = Phase::Resuming;
    resumeAttempt_ = 0;
    resumeStartedMs_ = clock_.monotonicMs();
    resumeWindowTimer_->start(kResumeWindowMs);
    const quint64 epoch = epoch_;
    setState(ConnectionState::SignalReconnecting);
    // The state callback may have disconnected the room; then no attempt is scheduled.
    if (!live(epoch) || phase_ != Phase::Resuming) return;
    scheduleResume();
}

void SignalMediaRoom::scheduleResume() {
    // The delay depends on the attempt count and the elapsed time. Zero means the next attempt
    // starts now: the first attempt follows the drop at once, and a second one 300 ms after the
    // first fails.
    const std::optional<qint64> delay = resumeDelayMs(resumeAttempt_, clock_.monotonicMs() - resumeStartedMs_);
    if (!delay) return; // no attempt fits in the window: it ends the room when it runs out
    if (*delay == 0)
        resumeAttempt();
    else
        resumeTimer_->start(*delay);
}

void SignalMediaRoom::resumeAttempt() {
    if (phase_ != Phase::Resuming) return;
    ++resumeAttempt_;
    qCInfo(lcMedia) << "[media] resume attempt" << resumeAttempt_;
    // The resume address carries the local sid and the newest token; if it cannot be opened, the
    // next attempt is scheduled.
    if (!openSocket(signalUrl(baseUrl_, token_, localSid_))) {
        scheduleResume();
        return;
    }
    // The attempt timeout is capped by what is left of the window and never goes below zero: with
    // 500 ms left, the attempt gets at most 500 ms.
    const qint64 left = kResumeWindowMs - (clock_.monotonicMs() - resumeStartedMs_);
    attemptTimer_->start(qMax<qint64>(0, qMin(kResumeAttemptTimeoutMs, left)));
}

// Each resume timer is stopped, so no pending attempt or window expiry fires after the room is
// Connected again.
void SignalMediaRoom::resumed() {
    attemptTimer_->stop();
    resumeTimer_->stop();
    resumeWindowTimer_->stop();
    phase_ = Phase::Connected;
    qCInfo(lcMedia) << "[media] signalling resumed after" << resumeAttempt_ << "attempt(s)";
    keepalive_->start(pingIntervalSec_, pingTimeoutSec_);
    // Whatever was sent while the connection was down may be lost: say it again.
    publisher_->resendState();
    flushSettings();
    const quint64 epoch = epoch_;
    setState(ConnectionState::Connected);
    if (!live(epoch)) return;
    if (auto f = listener_.reconnected) f();
}

void SignalMediaRoom::leave(DisconnectReason reason) {
    qCInfo(lcMedia) << "[media] left the room:" << disconnectReasonName(reason);
    // Teardown goes first, so the state and disconnected events see an empty, Closed room.
    teardown();
    const quint64 epoch = epoch_;
    setState(ConnectionState::Disconnected);
    if (!live(epoch)) return;
    if (auto f = listener_.disconnected) f(reason);
}

// The epoch rises first, so any loop checking live stops. Then the socket, every timer, the
// publisher (which fails waiting enables), the engine, the roster, the settings and the token are
// cleared; Closed lets connect run again.
void SignalMediaRoom::teardown() {
    ++epoch_;
    phase_ = Phase::Closed;
    retireSocket();
    joinTimer_->stop();
    resumeTimer_->stop();
    attemptTimer_->stop();
    resumeWindowTimer_->stop();
    flushTimer_->stop();
    keepalive_->stop();
    publisher_->reset();
    engine_->stop();
    roster_.clear();
    settings_.clear();
    token_.clear();
}

// Setting the same state again reports nothing.
void SignalMediaRoom::setState(ConnectionState state) {
    if (state_ == state) return;
    state_ = state;
    qCInfo(lcMedia) << "[media] state" << stateName(state);
    if (auto f = listener_.connectionStateChanged) f(state);
}

// --- Media plane -------------------------------------------------------------------------------

void SignalMediaRoom::syncTracks() {
    const std::vector<RemoteTrack> tracks = roster_.subscribedTracks();
    engine_->setRemoteTracks(tracks);
    QStringList video;
    for (const RemoteTrack& t : tracks)
        if (t.source != TrackSource::Microphone) video << t.sid;
    settings_.setTracks(video);
    refreshSettings();
}

// Demand is asked of the engine for each track. Changes apply to the engine at once, but the
// message to the server waits for the flush timer, which starts only when not already running, so
// a burst of changes gives one flush.
void SignalMediaRoom::refreshSettings(const QStringList& sids) {
    const auto changed = settings_.refresh([this](const QString& sid) { return engine_->videoDemand(sid); }, sids);
    if (changed.empty()) return;
    for (const auto& [sid, s] : changed) engine_->setVideoReceived(sid, !s.disabled, s.size);
    if (phase_ == Phase::Connected && !flushTimer_->isActive()) flushTimer_->start(kTrackSettingsFlushMs);
}

void SignalMediaRoom::flushSettings() {
    // Returns before taking the messages, so settings changed while disconnected stay queued for a
    // later flush.
    if (phase_ != Phase::Connected) return;
    for (const signal::UpdateTrackSettings& m : settings_.takeMessages()) send(m);
}

// Each listener function is copied before it is called, so a callback that replaces the listener
// does not destroy the function that is running; false when the room was left during the loop.
bool SignalMediaRoom::emitChanges(const SignalRoster::Changes& changes) {
    const quint64 epoch = epoch_;
    for (const SignalRoster::Change& c : changes) {
        if (!live(epoch)) return false;
        std::function<void(const QString&)> f;
        switch (c.kind) {
        case SignalRoster::ChangeKind::Connected: f = listener_.participantConnected; break;
        case SignalRoster::ChangeKind::Disconnected: f = listener_.participantDisconnected; break;
        case SignalRoster::ChangeKind::Changed: f = listener_.participantChanged; break;
        }
        if (f) f(c.identity);
    }
    return live(epoch);
}

} // namespace vl::room
