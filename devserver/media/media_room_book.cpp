/*
 * Keeps rooms and their members in a vector and answers each change with the messages it causes,
 * addressed by participant sid. join, leave, addTrack, mute and setLevel find the room and member
 * by linear search, change the member, then send the news to connected, unscripted viewers allowed
 * by sees. remove is the shared path for one member leaving: it bumps the version, announces the
 * departure and drops the room once it is empty. detach, expire and nextExpiry share resumeUntilMs
 * on the monotonic clock, and the caller must call expire for run-out places to become leaves.
 * Pointers from the find helpers hold only until rooms_ or that room's members change.
 */
#include "devserver/media/media_room_book.h"

#include <algorithm>

namespace vl::devserver::media {
namespace {

// What the stand-in grants every participant (the tokens it accepts grant exactly this).
signal::Permission grantedPermission() {
    // Every participant gets this same fixed value: it may subscribe and publish media, but not
    // publish data.
    signal::Permission p;
    p.canSubscribe = true;
    p.canPublish = true;
    p.canPublishData = false;
    return p;
}

// The score the server puts beside a quality (a mean-opinion-style figure, 1–5; 0 when lost).
float scoreOf(signal::ConnectionQuality quality) {
    // Excellent gives 4.5, Good 3.5, Poor 2.0 and Lost 0, so the ordering of qualities matches the
    // ordering of scores.
    switch (quality) {
    case signal::ConnectionQuality::Excellent: return 4.5f;
    case signal::ConnectionQuality::Good: return 3.5f;
    case signal::ConnectionQuality::Poor: return 2.0f;
    case signal::ConnectionQuality::Lost: return 0.f;
    }
    // Reached only for a value outside the four named qualities; it scores like Lost.
    return 0.f;
}

// Copies the request's fields onto a track with the given sid.
signal::Track trackOf(const QString& sid, const signal::AddTrack& request) {
    signal::Track t;
    t.sid = sid;
    t.name = request.name;
    t.kind = request.kind;
    t.source = request.source;
    t.muted = request.muted;
    t.width = request.width;
    t.height = request.height;
    // Only camera video is marked simulcast, so a video screen share gets false.
    t.simulcast = request.kind == signal::TrackKind::Video && request.source == signal::TrackSource::Camera;
    // Audio tracks get "audio/opus" and video tracks "video/VP8"; any other kind gets an empty
    // mime type.
    t.mimeType = request.kind == signal::TrackKind::Audio ? QStringLiteral("audio/opus")
                 : request.kind == signal::TrackKind::Video ? QStringLiteral("video/VP8")
                                                            : QString();
    return t;
}

} // namespace

// A case-sensitive prefix test: "probe_x" is a probe room, but "class-probe_1" is not.
bool isProbeRoom(const QString& room) { return room.startsWith(QLatin1String(kProbeRoomPrefix)); }

MediaRoomBook::MediaRoomBook(Random& random, const Clock& clock, qint64 resumeWindowMs)
    : random_(random), clock_(clock), resumeWindowMs_(resumeWindowMs) {}

QString MediaRoomBook::newId(const char* prefix) {
    // The prefix followed by six random bytes written as hex, such as "PA_" plus twelve hex
    // digits.
    return QString::fromLatin1(prefix) + QString::fromLatin1(random_.bytes(6).toHex());
}

bool MediaRoomBook::sees(const MediaRoom& room, const Member& viewer, const Member& other) {
    // A viewer always sees itself; it sees others only when the room is not a probe room, so a
    // probe room shows each member just itself.
    return viewer.info.sid == other.info.sid || !isProbeRoom(room.name);
}

MediaRoom* MediaRoomBook::findRoom(const QString& name) {
    // Returns a pointer into rooms_, which stops being valid on the next push_back or erase of
    // rooms_.
    const auto it = std::find_if(rooms_.begin(), rooms_.end(), [&](const MediaRoom& r) { return r.name == name; });
    return it == rooms_.end() ? nullptr : &*it;
}

const MediaRoom* MediaRoomBook::room(const QString& name) const {
    // findRoom changes nothing, so casting away const only reuses the search.
    return const_cast<MediaRoomBook*>(this)->findRoom(name);
}

MediaRoom* MediaRoomBook::findRoomOf(const QString& sid, Member** member) {
    for (MediaRoom& r : rooms_) {
        for (Member& m : r.members) {
            // Returns the first room holding the sid; the member out-parameter points into that
            // room's members vector.
            if (m.info.sid == sid) {
                if (member) *member = &m;
                return &r;
            }
        }
    }
    // On a miss the out-parameter is set to null too, so callers can test either the room or the
    // member.
    if (member) *member = nullptr;
    return nullptr;
}

const MediaRoom* MediaRoomBook::roomOf(const QString& sid) const {
    return const_cast<MediaRoomBook*>(this)->findRoomOf(sid, nullptr);
}

const Member* MediaRoomBook::member(const QString& sid) const {
    Member* m = nullptr;
    const_cast<MediaRoomBook*>(this)->findRoomOf(sid, &m);
    return m;
}

const Member* MediaRoomBook::member(const QString& roomName, const QString& identity) const {
    const MediaRoom* r = room(roomName);
    if (!r) return nullptr;
    for (const Member& m : r->members)
        if (m.info.identity == identity) return &m;
    return nullptr;
}

void MediaRoomBook::announce(const MediaRoom& room, const Member& member, bool andSelf, Deliveries& out) const {
    for (const Member& viewer : room.members) {
        // Disconnected and scripted members get nothing, so a detached participant misses updates
        // until its resume catch-up.
        if (!viewer.connected || viewer.scripted) continue;
        if (!andSelf && viewer.info.sid == member.info.sid) continue;
        if (!sees(room, viewer, member)) continue;
        // Each delivery carries a copy of the member's info as it is now, version included.
        out.push_back({viewer.info.sid, signal::ParticipantUpdate{{member.info}}});
    }
}

void MediaRoomBook::remove(const QString& roomName, const QString& sid, signal::DisconnectReason reason, Deliveries& out,
                           bool keepEmptyRoom) {
    MediaRoom* r = findRoom(roomName);
    if (!r) return;
    const auto it = std::find_if(r->members.begin(), r->members.end(), [&](const Member& m) { return m.info.sid == sid; });
    if (it == r->members.end()) return;
    // The member is moved out before it is erased so that the announcement below carries its final
    // state.
    Member gone = std::move(*it);
    r->members.erase(it);
    gone.info.state = signal::ParticipantState::Disconnected;
    gone.info.disconnectReason = reason;
    // A participant at version 1 that leaves is announced at version 2, as in "gone:2".
    ++gone.info.version;
    // The member is already gone from the room, so andSelf makes no difference and only the
    // remaining viewers hear of it.
    announce(*r, gone, false, out);
    if (r->members.empty() && !keepEmptyRoom) {
        // The room's index is taken from its position in the vector, which is valid because r
        // points into rooms_.
        rooms_.erase(rooms_.begin() + (r - rooms_.data()));
    }
}

MediaRoomBook::Joined MediaRoomBook::join(const JoinRequest& request, const QString& serverVersion) {
    Joined joined;
    if (MediaRoom* r = findRoom(request.room)) {
        const auto it = std::find_if(r->members.begin(), r->members.end(),
                                     [&](const Member& m) { return m.info.identity == request.identity; });
        // A second join of the same identity displaces the first. Its removal is recorded before
        // the new member is announced, so peers get "gone" and then "in".
        if (it != r->members.end()) {
            joined.displacedSid = it->info.sid;
            joined.displacedWasConnected = it->connected;
            // keepEmptyRoom keeps the room, and therefore its sid, when the displaced member was
            // alone in it.
            remove(request.room, it->info.sid, signal::DisconnectReason::DuplicateIdentity, joined.updates, true);
        }
    }
    // Either the room that already existed, kept even if the displacement emptied it, or no room
    // yet, which is created here with a new sid and wall-clock creation time.
    MediaRoom* r = findRoom(request.room);
    if (!r) {
        rooms_.push_back(MediaRoom{request.room, newId("RM_"), clock_.wallMs(), {}});
        r = &rooms_.back();
    }

    Member m;
    m.info.sid = newId("PA_");
    m.info.identity = request.identity;
    m.info.name = request.name;
    m.info.state = signal::ParticipantState::Active;
    m.info.version = 1;
    m.info.joinedAtMs = clock_.wallMs();
    m.info.permission = grantedPermission();
    m.scripted = request.scripted;
    // Scripted members never have a connection; everyone else counts as connected from the moment
    // they join.
    m.connected = !request.scripted;
    m.autoSubscribe = request.autoSubscribe;
    r->members.push_back(std::move(m));
    // The reference stays valid because nothing else is appended to this room's members before the
    // function returns.
    const Member& added = r->members.back();
    joined.sid = added.info.sid;
    // andSelf is false: the joiner learns of itself from the join response, not from an update.
    announce(*r, added, false, joined.updates);

    signal::JoinResponse& join = joined.join;
    join.participant = added.info;
    for (const Member& other : r->members) {
        // Others are listed in join order and filtered by sees, so a probe-room joiner gets an
        // empty list.
        if (other.info.sid != added.info.sid && sees(*r, added, other)) join.otherParticipants.append(other.info);
    }
    join.room.sid = r->sid;
    join.room.name = r->name;
    join.room.creationTimeMs = r->createdAtMs;
    // Counts the joiner plus everyone it sees, so a probe room always reports 1.
    join.room.numParticipants = quint32(join.otherParticipants.size() + 1);
    // Only others with at least one track count as publishers; the joiner has no tracks yet.
    join.room.numPublishers = quint32(std::count_if(join.otherParticipants.cbegin(), join.otherParticipants.cend(),
                                                    [](const signal::Participant& p) { return !p.tracks.isEmpty(); }));
    join.serverVersion = serverVersion;
    join.serverRegion = QStringLiteral("local");
    join.pingIntervalSec = 10;
    join.pingTimeoutSec = 20;
    return joined;
}

MediaRoomBook::ResumeOutcome MediaRoomBook::resumeCheck(const QString& roomName, const QString& identity,
                                                        const QString& sid) const {
    // Unknown covers a sid that was never issued and one already removed by leave, expire or
    // displacement.
    const MediaRoom* r = roomOf(sid);
    if (!r) return ResumeOutcome::Unknown;
    const Member* m = member(sid);
    // A scripted member cannot be resumed, and neither can a sid whose room name or identity
    // differs from the request; both give Mismatch.
    if (r->name != roomName || m->info.identity != identity || m->scripted) return ResumeOutcome::Mismatch;
    return ResumeOutcome::Resumed;
}

MediaRoomBook::Resumed MediaRoomBook::resume(const QString& roomName, const QString& identity, const QString& sid) {
    Resumed resumed;
    resumed.outcome = resumeCheck(roomName, identity, sid);
    if (resumed.outcome != ResumeOutcome::Resumed) return resumed;
    Member* m = nullptr;
    // resumeCheck has just found the sid, so m and r are not null here.
    MediaRoom* r = findRoomOf(sid, &m);
    m->connected = true;
    // Zero means no pending expiry; expire and nextExpiry only look at disconnected members
    // anyway.
    m->resumeUntilMs = 0;
    signal::ParticipantUpdate everyone;
    // Only the resumer gets the catch-up. It lists itself first, then everyone it sees in join
    // order, and its peers are not told, because they never saw it leave.
    everyone.participants.append(m->info);
    for (const Member& other : r->members)
        if (other.info.sid != sid && sees(*r, *m, other)) everyone.participants.append(other.info);
    resumed.catchUp.push_back({sid, std::move(everyone)});
    return resumed;
}

void MediaRoomBook::detach(const QString& sid) {
    Member* m = nullptr;
    findRoomOf(sid, &m);
    // Scripted members have no connection to lose, so their state stays as it is.
    if (!m || m->scripted) return;
    m->connected = false;
    // The place runs out a full window from now. For example, detaching at monotonic 1000 with a
    // 20000 window keeps it until 21000.
    m->resumeUntilMs = clock_.monotonicMs() + resumeWindowMs_;
}

Deliveries MediaRoomBook::expire() {
    const qint64 now = clock_.monotonicMs();
    std::vector<std::pair<QString, QString>> due;  // room, sid
    // Candidates are collected first, because remove erases members and possibly rooms, which
    // would invalidate these loops.
    for (const MediaRoom& r : rooms_)
        for (const Member& m : r.members)
            if (!m.connected && !m.scripted && m.resumeUntilMs <= now) due.emplace_back(r.name, m.info.sid);
    Deliveries out;
    for (const auto& [roomName, sid] : due) remove(roomName, sid, signal::DisconnectReason::ConnectionTimeout, out);
    return out;
}

std::optional<qint64> MediaRoomBook::nextExpiry() const {
    std::optional<qint64> next;
    for (const MediaRoom& r : rooms_)
        for (const Member& m : r.members)
            if (!m.connected && !m.scripted && (!next || m.resumeUntilMs < *next)) next = m.resumeUntilMs;
    return next;
}

Deliveries MediaRoomBook::leave(const QString& sid, signal::DisconnectReason reason) {
    Deliveries out;
    // The name is copied because remove may erase the room that r points to.
    if (const MediaRoom* r = roomOf(sid)) remove(QString(r->name), sid, reason, out);
    return out;
}

std::vector<QString> MediaRoomBook::deleteRoom(const QString& roomName) {
    std::vector<QString> connected;
    const auto it = std::find_if(rooms_.begin(), rooms_.end(), [&](const MediaRoom& r) { return r.name == roomName; });
    if (it == rooms_.end()) return connected;
    // Only connected members are returned; scripted and detached ones are dropped with the room,
    // and no one is sent a message.
    for (const Member& m : it->members)
        if (m.connected) connected.push_back(m.info.sid);
    rooms_.erase(it);
    return connected;
}

// Drops every room and member without sending anything.
void MediaRoomBook::clear() { rooms_.clear(); }

MediaRoomBook::Published MediaRoomBook::addTrack(const QString& sid, const signal::AddTrack& request) {
    Published published;
    Member* m = nullptr;
    MediaRoom* r = findRoomOf(sid, &m);
    // An unknown sid returns an empty Published, with no track and no messages.
    if (!r) return published;
    const signal::Track track = trackOf(newId("TR_"), request);
    m->info.tracks.append(track);
    m->info.isPublisher = true;
    // Publishing is a change peers see, so the version rises, for example from 1 to 2.
    ++m->info.version;
    published.track = track;
    // The publisher's TrackPublished comes first and its own ParticipantUpdate follows. A detached
    // publisher gets neither.
    if (m->connected) published.messages.push_back({sid, signal::TrackPublished{request.cid, track}});
    announce(*r, *m, true, published.messages);
    return published;
}

bool MediaRoomBook::mute(const QString& sid, const QString& trackSid, bool muted, Deliveries& out) {
    Member* m = nullptr;
    MediaRoom* r = findRoomOf(sid, &m);
    if (!r) return false;
    const auto it = std::find_if(m->info.tracks.begin(), m->info.tracks.end(),
                                 [&](const signal::Track& t) { return t.sid == trackSid; });
    if (it == m->info.tracks.end()) return false;
    // Asking for the state a track already has returns true but sends nothing and keeps the
    // version.
    if (it->muted == muted) return true;
    it->muted = muted;
    ++m->info.version;
    announce(*r, *m, true, out);
    return true;
}

void MediaRoomBook::updateSubscription(const QString& sid, const signal::UpdateSubscription& request) {
    Member* m = nullptr;
    if (!findRoomOf(sid, &m)) return;
    // operator[] creates a wish for a track sid seen for the first time, even one no member
    // publishes, and leaves its settings at their defaults.
    for (const QString& track : request.trackSids) m->wishes[track].subscribed = request.subscribe;
}

void MediaRoomBook::updateTrackSettings(const QString& sid, const signal::UpdateTrackSettings& request) {
    Member* m = nullptr;
    if (!findRoomOf(sid, &m)) return;
    for (const QString& track : request.trackSids) {
        // This overwrites all settings fields for each named track and leaves subscribed as it
        // was.
        TrackWish& wish = m->wishes[track];
        wish.disabled = request.disabled;
        wish.quality = request.quality;
        wish.width = request.width;
        wish.height = request.height;
        wish.fps = request.fps;
        wish.settingsGiven = true;
    }
}

bool MediaRoomBook::setNet(const QString& roomName, const QString& identity, NetState net) {
    // member returns const only for read access; the member lives in rooms_, which this method may
    // change. No message is sent.
    Member* m = const_cast<Member*>(member(roomName, identity));
    if (!m) return false;
    m->net = net;
    return true;
}

bool MediaRoomBook::setLevel(const QString& roomName, const QString& identity, double level, Deliveries& out) {
    MediaRoom* r = findRoom(roomName);
    Member* m = const_cast<Member*>(member(roomName, identity));
    if (!r || !m) return false;
    // Out-of-range levels are clamped, so 4 becomes 1.0 and -1 becomes 0.
    level = std::clamp(level, 0.0, 1.0);
    // The comparison uses the clamped value, so asking for 5 after 4 sends nothing, because both
    // are 1.0.
    if (m->level == level) return true;
    m->level = level;
    // The speaker counts as active for any level above 0; level 0 means it stopped.
    const signal::Speaker speaker{m->info.sid, float(level), level > 0};
    for (const Member& viewer : r->members) {
        // A connected speaker is among its own viewers, since sees always accepts itself.
        if (!viewer.connected || viewer.scripted || !sees(*r, viewer, *m)) continue;
        out.push_back({viewer.info.sid, signal::SpeakersChanged{{speaker}}});
    }
    return true;
}

signal::ConnectionQualityUpdate MediaRoomBook::qualityFor(const QString& sid) const {
    signal::ConnectionQualityUpdate update;
    const MediaRoom* r = roomOf(sid);
    const Member* viewer = member(sid);
    // An unknown sid gets an empty update.
    if (!r || !viewer) return update;
    for (const Member& m : r->members) {
        // The viewer always passes sees, so the list holds at least its own entry, in join order
        // with the others.
        if (!sees(*r, *viewer, m)) continue;
        update.updates.append(signal::QualityInfo{m.info.sid, m.net.quality, scoreOf(m.net.quality)});
    }
    return update;
}

} // namespace vl::devserver::media
