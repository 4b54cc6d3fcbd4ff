/*
 * Serves two WebSocket routes: a binary signalling channel whose participants live in a
 * MediaRoomBook, and a JSON text side channel that reports each member's synthetic network and
 * voice level. Every handshake passes admit (token, room availability and, for signalling, a
 * refusal window and resume check) before the upgrade, and again on accept. Signalling connections
 * are keyed by a running id in signals_ and tied to their participant sid through bySid_. The book
 * hands back Deliveries that deliver routes to whichever connection holds each sid. Three shared
 * timers drive place expiry, quality messages and level lines; updateTimers starts or stops the
 * last two after each change, and test control goes through the same paths.
 */
#include "devserver/media/media_server.h"

#include "devserver/media/media_net.h"
#include "room/signal/signal_codec.h"

#include <QDebug>
#include <QJsonDocument>
#include <QTimer>
#include <QWebSocket>

#include <algorithm>

namespace vl::devserver::media {

// Sockets go on the next turn of the event loop: their own signals may be running.
struct SocketLaterDeleter {
    // A null pointer is accepted, so an empty or never-reset connection socket destroys without
    // effect.
    void operator()(QWebSocket* ws) const {
        if (ws) ws->deleteLater();
    }
};

namespace {

// A socket that does not finish a closing handshake in this time is aborted.
constexpr int kCloseGraceMs = 3'000;

// Merges the lambdas into one callable carrying every operator(), so std::visit in received picks
// the lambda whose parameter matches the decoded request.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// Every admission failure gives this same 401, whether the token is absent, fails verification or
// names an unavailable room, so a client cannot tell which check failed.
HttpResponse unauthorized() { return HttpResponse::error(401, "the access token does not admit to this room"); }

} // namespace

// One per accepted signalling socket; id keys signals_ and is the value bySid_ stores, so a sid
// resolves to its connection. silence is restarted by every frame and drops the connection when it
// fires; closing, once set, makes send, received and the silence callback do nothing.
struct MediaServer::SignalConnection {
    quint64 id = 0;
    std::unique_ptr<QWebSocket, SocketLaterDeleter> socket;
    QString room;
    QString identity;
    QString sid;  // the participant it holds; empty once it holds none
    std::unique_ptr<Timer> silence;
    bool closing = false;
};

// Side-channel socket keyed by id in sims_; it holds no sid because it only receives lines about
// the room and identity its token granted.
struct MediaServer::SimConnection {
    quint64 id = 0;
    std::unique_ptr<QWebSocket, SocketLaterDeleter> socket;
    QString room;
    QString identity;
};

// options_ is declared before book_, so options_.resumeWindowMs already holds the moved-in value
// when book_ is built; reordering those members would break that.
MediaServer::MediaServer(dev::MediaTokens& tokens, MediaServerHooks hooks, TimerFactory& timers, const Clock& clock,
                         Random& random, MediaServerOptions options)
    : tokens_(tokens), hooks_(std::move(hooks)), timers_(timers), clock_(clock), options_(std::move(options)),
      book_(random, clock, options_.resumeWindowMs) {
    // expiry_ is created without the flag quality_ and levels_ get; armExpiry re-aims it at each
    // next expiry instead.
    expiry_ = timers_.create([this] { expire(); });
    quality_ = timers_.create([this] { qualityTick(); }, true);
    levels_ = timers_.create([this] { levelTick(); }, true);
}

// Handlers are disconnected before abort so the abort's disconnected signal cannot reach lost or
// forgetSim on a server being destroyed.
MediaServer::~MediaServer() {
    for (auto& [id, c] : signals_) {
        c->socket->disconnect(this);
        c->socket->abort();
    }
    for (auto& [id, c] : sims_) {
        c->socket->disconnect(this);
        c->socket->abort();
    }
}

// Both routes check the handshake before the upgrade so refusals are plain HTTP responses; the
// side channel calls admit with signalling false, skipping the refusal window and the resume
// check.
void MediaServer::mount(HttpServer& http) {
    http.webSocketRoute(
        kSignalPath, [this](std::unique_ptr<QWebSocket> socket, const HttpRequest& h) { acceptSignal(std::move(socket), h); },
        {}, [this](const HttpRequest& h) { return gateSignal(h); });
    http.webSocketRoute(
        kSimPath, [this](std::unique_ptr<QWebSocket> socket, const HttpRequest& h) { acceptSim(std::move(socket), h); }, {},
        [this](const HttpRequest& h) -> std::optional<HttpResponse> {
            auto admission = admit(h, false);
            if (auto* refusal = std::get_if<HttpResponse>(&admission)) return *refusal;
            return std::nullopt;
        });
}

// A probe room passes only when it is the probe prefix followed by the caller's own identity; a
// class room passes only when the hook is set and returns true, so an unset hook admits no class
// room.
bool MediaServer::roomAvailable(const QString& room, const QString& identity) const {
    if (isProbeRoom(room)) return room == QLatin1String(kProbeRoomPrefix) + identity;
    return hooks_.classRoomOpen && hooks_.classRoomOpen(room);
}

// --- Admission -------------------------------------------------------------------------------------

std::variant<MediaServer::Admission, HttpResponse> MediaServer::admit(const HttpRequest& handshake, bool signalling) {
    // Checks run in order: token present, token verified against wall time, room available; the
    // side channel stops there.
    Admission a;
    a.query = parseRtcQuery(handshake.query);
    if (a.query.accessToken.isEmpty()) return unauthorized();
    const dev::MediaTokenCheck check = tokens_.verify(a.query.accessToken, clock_.wallMs());
    if (!check.ok()) return unauthorized();
    a.grant = *check.grant;
    if (!roomAvailable(a.grant.room, a.grant.identity)) return unauthorized();
    if (!signalling) return a;
    // An identity absent from refusedUntil_ reads 0 and is never refused. Example:
    // dropSignal("ann", 5000) at monotonic 1000 stores 6000; a handshake at 5999 gets 503, one at
    // 6000 passes.
    if (clock_.monotonicMs() < refusedUntil_.value(a.grant.identity, 0))
        return HttpResponse::error(503, "the media server cannot be reached now");
    // Only a Mismatch is refused here; any other resume outcome is admitted and settled in
    // acceptSignal.
    if (a.query.reconnect && !a.query.sid.isEmpty() &&
        book_.resumeCheck(a.grant.room, a.grant.identity, a.query.sid) == MediaRoomBook::ResumeOutcome::Mismatch)
        return unauthorized();
    return a;
}

// std::exchange consumes refuseNext_, so exactly one handshake is refused, and admit is not even
// run for it.
std::optional<HttpResponse> MediaServer::gateSignal(const HttpRequest& handshake) {
    if (refuseNext_) {
        const int status = *std::exchange(refuseNext_, std::nullopt);
        return HttpResponse::error(status, "refused by test control");
    }
    auto admission = admit(handshake, true);
    if (auto* refusal = std::get_if<HttpResponse>(&admission)) return *refusal;
    return std::nullopt;
}

// --- Signalling connections ------------------------------------------------------------------------

namespace {
// A socket upgraded but refused after all: closed politely, cut if the peer does not answer, and
// deleted once gone.
void closeRefused(QWebSocket* ws) {
    QObject::connect(ws, &QWebSocket::disconnected, ws, &QObject::deleteLater);
    ws->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("refused"));
    QTimer::singleShot(kCloseGraceMs, ws, [ws] { ws->abort(); });
}
} // namespace

void MediaServer::acceptSignal(std::unique_ptr<QWebSocket> socket, const HttpRequest& handshake) {
    // Released and unparented so the connection's unique_ptr alone owns the socket from here on.
    QWebSocket* ws = socket.release();
    ws->setParent(nullptr);  // owned here from now on
    auto admission = admit(handshake, true);
    if (!std::holds_alternative<Admission>(admission)) {
        // Admitted at the gate a moment ago, refused now (the clock moved on): close at once.
        closeRefused(ws);
        return;
    }
    const Admission& a = std::get<Admission>(admission);

    // Ids come from a counter starting at 1 and are never reused, so a stale id held by a handler
    // or queued lambda finds nothing rather than another connection.
    const quint64 id = nextId_++;
    auto c = std::make_unique<SignalConnection>();
    c->id = id;
    c->socket.reset(ws);
    c->room = a.grant.room;
    c->identity = a.grant.identity;
    c->silence = timers_.create([this, id] {
        // Not from inside the timer's own callback: dropping the connection ends the timer too.
        QMetaObject::invokeMethod(
            this,
            [this, id] {
                const auto it = signals_.find(id);
                if (it == signals_.end() || it->second->closing) return;
                qInfo().noquote() << "[media] signal connection of" << it->second->identity << "silent too long: dropped";
                drop(*it->second);
            },
            Qt::QueuedConnection);
    });
    ws->setMaxAllowedIncomingMessageSize(quint64(options_.maxMessageBytes));
    ws->setMaxAllowedIncomingFrameSize(quint64(options_.maxMessageBytes));
    // Handlers capture the id, not the connection, and look it up each time, so a signal arriving
    // after forgetSignal is ignored.
    connect(ws, &QWebSocket::binaryMessageReceived, this, [this, id](const QByteArray& bytes) { received(id, bytes); });
    // Text frames count as life for the silence timer but are never decoded.
    connect(ws, &QWebSocket::textMessageReceived, this, [this, id](const QString&) {
        const auto it = signals_.find(id);
        if (it == signals_.end()) return;
        it->second->silence->start(options_.pingTimeoutMs);
        qInfo().noquote() << "[media] a text frame on the signal connection of" << it->second->identity << "ignored";
    });
    connect(ws, &QWebSocket::disconnected, this, [this, id] { lost(id); });
    // The reference stays valid after the move because only the unique_ptr moves into the map, not
    // the object.
    SignalConnection& conn = *c;
    signals_.emplace(id, std::move(c));
    // Started only after the emplace, so the silence callback can find the id.
    conn.silence->start(options_.pingTimeoutMs);

    if (a.query.reconnect && !a.query.sid.isEmpty()) {
        // Any outcome other than Resumed, including those admit let through, ends in the sendAway
        // below.
        MediaRoomBook::Resumed resumed = book_.resume(a.grant.room, a.grant.identity, a.query.sid);
        if (resumed.outcome == MediaRoomBook::ResumeOutcome::Resumed) {
            // A connection that still holds the place (its loss not noticed yet) gives way silently.
            if (SignalConnection* old = connectionOf(a.query.sid)) {
                // Unbinding first empties the old connection's sid, so drop does not detach the
                // place that is being resumed here.
                unbind(*old);
                drop(*old);
            }
            bind(conn, a.query.sid);
            // catchUp carries the room as it is now, so the resumed client learns what changed
            // while it was gone.
            deliver(resumed.catchUp);
            qInfo().noquote() << "[media]" << conn.identity << "resumed in" << conn.room;
            updateTimers();
            return;
        }
        // Its place is gone: the client joins again from scratch.
        sendAway(conn, signal::Leave{true, signal::DisconnectReason::StateMismatch, signal::LeaveAction::Reconnect},
                 int(QWebSocketProtocol::CloseCodeNormal));
        return;
    }

    const MediaRoomBook::Joined joined =
        book_.join({a.grant.room, a.grant.identity, a.grant.name, false, a.query.autoSubscribe}, options_.serverVersion);
    // Sends away the live connection of a place this join replaced, if any.
    displaced(joined);
    bind(conn, joined.sid);
    send(conn, joined.join);
    deliver(joined.updates);
    qInfo().noquote() << "[media]" << conn.identity << "joined" << conn.room;
    // The side channels of the room learn the newcomer's network; the newcomer's own, everyone's.
    if (const MediaRoom* room = book_.room(conn.room); const Member* member = book_.member(joined.sid)) {
        // Example: Ann joins class "c1"; a side channel held by Ann gets every line she sees,
        // while Bob's side channel in "c1" gets only Ann's net line.
        for (auto& [simId, sim] : sims_) {
            if (sim->room != conn.room) continue;
            if (sim->identity == conn.identity) simEverything(*sim);
            else if (simSees(*sim, *room, *member)) sendSim(*sim, netLine(member->info.identity, member->net));
        }
    }
    updateTimers();
}

void MediaServer::displaced(const MediaRoomBook::Joined& joined) {
    // A replaced place whose connection was already lost has no connection, so nothing is sent.
    if (!joined.displacedSid) return;
    if (SignalConnection* old = connectionOf(*joined.displacedSid)) {
        sendAway(*old, signal::Leave{false, signal::DisconnectReason::DuplicateIdentity, signal::LeaveAction::Disconnect},
                 int(QWebSocketProtocol::CloseCodeNormal));
    }
}

void MediaServer::received(quint64 id, const QByteArray& bytes) {
    const auto it = signals_.find(id);
    if (it == signals_.end()) return;
    SignalConnection& c = *it->second;
    // Frames on a closing connection are ignored, so a client cannot act after being sent away.
    if (c.closing) return;
    // The timer restarts before decoding, so even an undecodable frame keeps the connection alive.
    c.silence->start(options_.pingTimeoutMs);
    const signal::Decoded<signal::Request> decoded = signal::decodeRequest(bytes);
    if (!decoded.ok()) return;  // the codec logged what it was
    if (c.sid.isEmpty()) return;  // holds no place (any more)
    // Copied because the Leave branch's sendAway clears c.sid while the visit is still running.
    const QString sid = c.sid;
    std::visit(Overloaded{
                   [&](const signal::AddTrack& request) { deliver(book_.addTrack(sid, request).messages); },
                   [&](const signal::MuteTrack& request) {
                       Deliveries out;
                       book_.mute(sid, request.sid, request.muted, out);
                       deliver(out);
                   },
                   [&](const signal::UpdateSubscription& request) { book_.updateSubscription(sid, request); },
                   [&](const signal::UpdateTrackSettings& request) { book_.updateTrackSettings(sid, request); },
                   [&](const signal::Leave&) {
                       // The leave is booked before sendAway, and out is delivered after it; the
                       // leaving connection is then unbound, so it gets none of out.
                       const Deliveries out = book_.leave(sid, signal::DisconnectReason::ClientInitiated);
                       qInfo().noquote() << "[media]" << c.identity << "left" << c.room;
                       sendAway(c, std::nullopt, int(QWebSocketProtocol::CloseCodeNormal));
                       deliver(out);
                       updateTimers();
                   },
                   [&](const signal::Ping& ping) { send(c, signal::Pong{ping.timestamp, clock_.wallMs()}); },
               },
               *decoded.message);
}

void MediaServer::lost(quint64 id) {
    const auto it = signals_.find(id);
    if (it == signals_.end()) return;
    SignalConnection& c = *it->second;
    // Only a connection still holding a sid keeps its place: the book detaches it and armExpiry
    // schedules its removal after the resume window. Connections already sent away were unbound,
    // so they skip this.
    if (!c.sid.isEmpty()) {
        qInfo().noquote() << "[media] signal connection of" << c.identity << "lost; its place is kept";
        book_.detach(c.sid);
        unbind(c);
        armExpiry();
    }
    forgetSignal(id);
    updateTimers();
}

void MediaServer::forgetSignal(quint64 id) {
    const auto it = signals_.find(id);
    if (it == signals_.end()) return;
    // Moved out before erase; when c ends, SocketLaterDeleter defers the socket's deletion, since
    // this usually runs inside that socket's disconnected signal.
    std::unique_ptr<SignalConnection> c = std::move(it->second);
    signals_.erase(it);
    c->silence->stop();
    c->socket->disconnect(this);
    // The mapping is removed only if it still names this connection, so a newer connection holding
    // the same sid keeps its entry.
    if (!c->sid.isEmpty() && bySid_.value(c->sid) == c->id) bySid_.remove(c->sid);
}

void MediaServer::send(SignalConnection& c, const signal::Response& message) {
    // A closing connection gets nothing more, which is why sendAway sends its leave before setting
    // closing.
    if (c.closing) return;
    c.socket->sendBinaryMessage(signal::encodeResponse(message));
}

void MediaServer::deliver(const Deliveries& deliveries) {
    // Messages to sids with no live connection, such as kept places or scripted participants, are
    // dropped here.
    for (const Delivery& d : deliveries)
        if (SignalConnection* c = connectionOf(d.toSid)) send(*c, d.message);
}

// Two lookups: a bySid_ entry whose id is no longer in signals_ also yields null.
MediaServer::SignalConnection* MediaServer::connectionOf(const QString& sid) {
    const auto found = bySid_.constFind(sid);
    if (found == bySid_.cend()) return nullptr;
    const auto it = signals_.find(found.value());
    return it == signals_.end() ? nullptr : it->second.get();
}

void MediaServer::bind(SignalConnection& c, const QString& sid) {
    c.sid = sid;
    // Insert overwrites any earlier id stored for the sid.
    bySid_.insert(sid, c.id);
}

void MediaServer::unbind(SignalConnection& c) {
    if (c.sid.isEmpty()) return;
    // Same guard as forgetSignal: another connection's mapping for this sid is left alone.
    if (bySid_.value(c.sid) == c.id) bySid_.remove(c.sid);
    c.sid.clear();
}

void MediaServer::sendAway(SignalConnection& c, std::optional<signal::Leave> leave, int code) {
    if (c.closing) return;
    // The leave goes out before unbind and closing, since send refuses a closing connection.
    if (leave) send(c, *leave);
    unbind(c);
    c.closing = true;
    c.silence->stop();
    QWebSocket* ws = c.socket.get();
    // The socket stays in signals_ until its disconnected signal runs lost, which finds the sid
    // empty and only forgets it.
    ws->close(QWebSocketProtocol::CloseCode(code));
    // If the peer does not answer the close within kCloseGraceMs, the socket is aborted; using ws
    // as context drops the timer if the socket is deleted first.
    QTimer::singleShot(kCloseGraceMs, ws, [ws] { ws->abort(); });
}

// Unlike sendAway, the place is kept: the book detaches the sid and expiry is armed, so the client
// may resume within the window.
void MediaServer::drop(SignalConnection& c) {
    if (!c.sid.isEmpty()) {
        book_.detach(c.sid);
        unbind(c);
        armExpiry();
    }
    // Set before the abort so the silence callback and received ignore the connection from now on.
    c.closing = true;
    c.silence->stop();
    // Its disconnected signal (lost) forgets the connection.
    c.socket->abort();
}

// --- Side channel ----------------------------------------------------------------------------------

void MediaServer::acceptSim(std::unique_ptr<QWebSocket> socket, const HttpRequest& handshake) {
    // Same ownership handover as acceptSignal; only the token and room are checked.
    QWebSocket* ws = socket.release();
    ws->setParent(nullptr);
    auto admission = admit(handshake, false);
    if (!std::holds_alternative<Admission>(admission)) {
        closeRefused(ws);
        return;
    }
    const Admission& a = std::get<Admission>(admission);
    const quint64 id = nextId_++;
    auto c = std::make_unique<SimConnection>();
    c->id = id;
    c->socket.reset(ws);
    c->room = a.grant.room;
    c->identity = a.grant.identity;
    // Nothing is read from the side channel.
    ws->setMaxAllowedIncomingMessageSize(1024);
    ws->setMaxAllowedIncomingFrameSize(1024);
    connect(ws, &QWebSocket::disconnected, this, [this, id] { forgetSim(id); });
    SimConnection& conn = *c;
    sims_.emplace(id, std::move(c));
    // The holder gets every net line it sees at once; later changes come through simChanged.
    simEverything(conn);
    updateTimers();
}

void MediaServer::forgetSim(quint64 id) {
    const auto it = sims_.find(id);
    if (it == sims_.end()) return;
    std::unique_ptr<SimConnection> c = std::move(it->second);
    sims_.erase(it);
    c->socket->disconnect(this);
    // Losing a side channel may leave none, which stops the level timer.
    updateTimers();
}

void MediaServer::sendSim(SimConnection& c, const QJsonObject& line) {
    // Compact JSON keeps each line on one text frame.
    c.socket->sendTextMessage(QString::fromUtf8(QJsonDocument(line).toJson(QJsonDocument::Compact)));
}

bool MediaServer::simSees(const SimConnection& c, const MediaRoom& room, const Member& member) const {
    // In a class room a side channel sees every member; in a probe room only its own identity.
    return !isProbeRoom(room.name) || member.info.identity == c.identity;
}

void MediaServer::simChanged(const QString& roomName, const QString& identity) {
    const MediaRoom* room = book_.room(roomName);
    const Member* member = book_.member(roomName, identity);
    // Nothing is sent if the room or member is gone.
    if (!room || !member) return;
    for (auto& [id, c] : sims_)
        if (c->room == roomName && simSees(*c, *room, *member)) sendSim(*c, netLine(identity, member->net));
}

void MediaServer::simEverything(SimConnection& c) {
    const MediaRoom* room = book_.room(c.room);
    if (!room) return;
    for (const Member& m : room->members)
        if (simSees(c, *room, m)) sendSim(c, netLine(m.info.identity, m.net));
}

// --- Timers ----------------------------------------------------------------------------------------

void MediaServer::armExpiry() {
    const std::optional<qint64> next = book_.nextExpiry();
    if (!next) {
        expiry_->stop();
        return;
    }
    // Example: next expiry at 25000, now 10000, gives a 15000 ms wait; an overdue expiry is
    // clamped to 0 and fires at once.
    expiry_->start(std::max<qint64>(0, *next - clock_.monotonicMs()));
}

void MediaServer::expire() {
    // Re-armed afterwards because the book may still hold later expiries.
    const Deliveries out = book_.expire();
    deliver(out);
    armExpiry();
    updateTimers();
}

void MediaServer::qualityTick() {
    // Each bound, open connection gets its own quality message from the book.
    for (auto& [id, c] : signals_)
        if (!c->sid.isEmpty() && !c->closing) send(*c, book_.qualityFor(c->sid));
}

void MediaServer::levelTick() {
    for (const MediaRoom& room : book_.rooms()) {
        for (const Member& m : room.members) {
            // Silent members are skipped; speak sends their single zero line.
            if (m.level <= 0) continue;
            for (auto& [id, c] : sims_)
                if (c->room == room.name && simSees(*c, room, m)) sendSim(*c, levelLine(m.info.identity, m.level));
        }
    }
}

void MediaServer::updateTimers() {
    // The quality timer runs while any connection holds a place; the level timer only while
    // someone speaks and a side channel exists.
    const bool anyHeld = std::any_of(signals_.begin(), signals_.end(), [](const auto& e) { return !e.second->sid.isEmpty(); });
    // The isActive check avoids restarting a running timer, which would push its next tick back on
    // every change.
    if (anyHeld && !quality_->isActive()) quality_->start(options_.qualityEveryMs);
    if (!anyHeld) quality_->stop();
    bool speaking = false;
    for (const MediaRoom& room : book_.rooms())
        for (const Member& m : room.members) speaking = speaking || m.level > 0;
    const bool levels = speaking && !sims_.empty();
    if (levels && !levels_->isActive()) levels_->start(options_.levelEveryMs);
    if (!levels) levels_->stop();
}

// --- Test control ----------------------------------------------------------------------------------

std::optional<QString> MediaServer::addScripted(const ScriptedParticipant& p) {
    // Probe rooms are rejected outright even though roomAvailable could admit them.
    if (isProbeRoom(p.room) || !roomAvailable(p.room, p.identity)) return std::nullopt;
    // Joined as scripted and auto-subscribing, with no connection; deliveries addressed to it go
    // nowhere.
    const MediaRoomBook::Joined joined = book_.join({p.room, p.identity, p.name, true, true}, options_.serverVersion);
    displaced(joined);
    deliver(joined.updates);
    // Each track uses the same string for cid and name; video gets a 640×360 size, audio none.
    const auto publish = [&](signal::TrackKind kind, signal::TrackSource source, const QString& name) {
        signal::AddTrack track;
        track.cid = name;
        track.name = name;
        track.kind = kind;
        track.source = source;
        if (kind == signal::TrackKind::Video) {
            track.width = 640;
            track.height = 360;
        }
        deliver(book_.addTrack(joined.sid, track).messages);
    };
    if (p.camera) publish(signal::TrackKind::Video, signal::TrackSource::Camera, QStringLiteral("camera"));
    if (p.mic) publish(signal::TrackKind::Audio, signal::TrackSource::Microphone, QStringLiteral("microphone"));
    simChanged(p.room, p.identity);
    updateTimers();
    return joined.sid;
}

bool MediaServer::leaveRoom(const QString& room, const QString& identity) {
    const Member* m = book_.member(room, identity);
    if (!m) return false;
    // A participant that is not scripted may hold a connection, so it goes through
    // removeParticipant, which sends it away.
    if (!m->scripted) return removeParticipant(room, identity);
    // The sid is copied because leave may erase the member m points into.
    deliver(book_.leave(QString(m->info.sid), signal::DisconnectReason::ClientInitiated));
    updateTimers();
    return true;
}

bool MediaServer::removeParticipant(const QString& room, const QString& identity) {
    const Member* m = book_.member(room, identity);
    if (!m) return false;
    // Copied before leave can erase the member.
    const QString sid = m->info.sid;
    // Sent away before leaving the book, so it gets the PARTICIPANT_REMOVED leave and, being
    // unbound, none of the book's deliveries.
    if (SignalConnection* c = connectionOf(sid))
        sendAway(*c, signal::Leave{false, signal::DisconnectReason::ParticipantRemoved, signal::LeaveAction::Disconnect},
                 int(QWebSocketProtocol::CloseCodeNormal));
    deliver(book_.leave(sid, signal::DisconnectReason::ParticipantRemoved));
    // The removed place may have been the next to expire, so the expiry is re-aimed.
    armExpiry();
    updateTimers();
    return true;
}

bool MediaServer::deleteRoom(const QString& room) {
    if (!book_.room(room)) return false;
    // deleteRoom returns the room's member sids; connected ones are sent away, the rest simply
    // vanish.
    for (const QString& sid : book_.deleteRoom(room))
        if (SignalConnection* c = connectionOf(sid))
            sendAway(*c, signal::Leave{false, signal::DisconnectReason::RoomDeleted, signal::LeaveAction::Disconnect},
                     int(QWebSocketProtocol::CloseCodeNormal));
    armExpiry();
    updateTimers();
    return true;
}

bool MediaServer::speak(const QString& room, const QString& identity, double level) {
    Deliveries out;
    const Member* before = book_.member(room, identity);
    // Read before setLevel changes the member.
    const bool wasSpeaking = before && before->level > 0;
    if (!book_.setLevel(room, identity, level, out)) return false;
    deliver(out);
    // Only a change from speaking to silent sends a zero line, since levelTick skips silent
    // members and the meter would otherwise stay at the last level.
    if (wasSpeaking && level <= 0) {
        // The last level line says silence, so no meter stays up.
        const MediaRoom* r = book_.room(room);
        const Member* m = book_.member(room, identity);
        for (auto& [id, c] : sims_)
            if (c->room == room && simSees(*c, *r, *m)) sendSim(*c, levelLine(identity, 0));
    }
    updateTimers();
    return true;
}

bool MediaServer::setNet(const QString& room, const QString& identity, NetState net) {
    if (!book_.setNet(room, identity, net)) return false;
    simChanged(room, identity);
    return true;
}

int MediaServer::dropSignal(const QString& identity, qint64 ms) {
    // A zero or negative ms clears any refusal instead.
    if (ms > 0) refusedUntil_.insert(identity, clock_.monotonicMs() + ms);
    else refusedUntil_.remove(identity);
    // Pointers are collected first because drop aborts sockets, whose disconnected handler erases
    // from signals_; the map is not walked while dropping.
    std::vector<SignalConnection*> dropped;
    for (auto& [id, c] : signals_)
        if (c->identity == identity && !c->closing) dropped.push_back(c.get());
    for (SignalConnection* c : dropped) drop(*c);
    return int(dropped.size());
}

void MediaServer::reset() {
    // Handlers are disconnected before abort, so no lost or forgetSim runs while the maps are
    // cleared; the deleter still defers each socket's deletion.
    for (auto& [id, c] : signals_) {
        c->silence->stop();
        c->socket->disconnect(this);
        c->socket->abort();
    }
    signals_.clear();
    for (auto& [id, c] : sims_) {
        c->socket->disconnect(this);
        c->socket->abort();
    }
    sims_.clear();
    bySid_.clear();
    book_.clear();
    refuseNext_.reset();
    refusedUntil_.clear();
    expiry_->stop();
    quality_->stop();
    levels_->stop();
}

} // namespace vl::devserver::media
