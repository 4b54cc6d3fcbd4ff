/*
 * Keeps a signalling room's roster from join responses and participant updates, and turns each
 * server message into the changes the room reports. reset() replaces the whole picture from a
 * join. apply() merges updates after versions_ has dropped stale ones, and the speaker, quality
 * and mute handlers edit the same entries. Each entry holds the raw signal participant plus a
 * quality tracked here; toRoom() converts it on demand, and comparing its result before and after
 * is how a visible change is detected. Speakers are kept by participant sid, so they are pruned
 * whenever a participant leaves or reconnects under a new sid.
 */
#include "room/media/engine/signal_roster.h"

#include "room/media/engine/signal_mapping.h"

#include <algorithm>

namespace vl::room {
namespace {

// A missing permission counts as not hidden, so only a Disconnected state or an explicit hidden
// flag removes a participant from view.
bool shown(const signal::Participant& p) {
    return p.state != signal::ParticipantState::Disconnected && !(p.permission && p.permission->hidden);
}

// Data tracks and any other kinds never become publications or received tracks.
bool isMedia(const signal::Track& t) { return t.kind == signal::TrackKind::Audio || t.kind == signal::TrackKind::Video; }

} // namespace

// Identity, quality, speaking and permissions are filled for both kinds of participant.
// Publications are built only for remotes, one per audio or video track whose source maps to a
// TrackSource.
RoomParticipant SignalRoster::toRoom(const Entry& entry, bool isLocal) const {
    RoomParticipant p;
    p.identity = entry.info.identity;
    p.name = entry.info.name;
    p.metadata = entry.info.metadata;
    p.isLocal = isLocal;
    p.quality = entry.quality;
    // Speaking is looked up by sid, so a participant reconnected under a new sid is not speaking
    // until the server reports the new sid.
    p.isSpeaking = std::any_of(speakers_.begin(), speakers_.end(),
                               [&](const auto& s) { return s.first == entry.info.sid; });
    if (entry.info.permission) {
        p.permissions.canPublish = entry.info.permission->canPublish;
        // Sources that trackSourceFrom cannot map are dropped, so this list can be shorter than
        // the server's.
        for (signal::TrackSource s : entry.info.permission->canPublishSources)
            if (auto source = trackSourceFrom(s)) p.permissions.sources.append(*source);
    }
    if (isLocal) return p;
    for (const signal::Track& t : entry.info.tracks) {
        const std::optional<TrackSource> source = trackSourceFrom(t.source);
        if (!source || !isMedia(t)) continue;
        TrackPublication pub;
        pub.sid = t.sid;
        pub.source = *source;
        pub.name = t.name;
        pub.muted = t.muted;
        pub.track = TrackHandle{t.sid}; // subscribed automatically
        p.publications.push_back(std::move(pub));
    }
    return p;
}

// Returns the first remote with that identity, or null; the local participant is not searched.
SignalRoster::Entry* SignalRoster::remoteByIdentity(const QString& identity) {
    for (Entry& e : remotes_)
        if (e.info.identity == identity) return &e;
    return nullptr;
}

// Unlike remoteByIdentity, the local entry is checked first, so quality updates reach it too.
SignalRoster::Entry* SignalRoster::bySid(const QString& sid) {
    if (local_ && local_->info.sid == sid) return &*local_;
    for (Entry& e : remotes_)
        if (e.info.sid == sid) return &e;
    return nullptr;
}

// An empty identity means the sid is not known here; callers use it as "not present".
QString SignalRoster::identityOfSid(const QString& sid) const {
    if (local_ && local_->info.sid == sid) return local_->info.identity;
    for (const Entry& e : remotes_)
        if (e.info.sid == sid) return e.info.identity;
    return {};
}

// Called after remotes are replaced or removed, so no speaker outlives its participant.
void SignalRoster::forgetSpeakersNotPresent() {
    speakers_.erase(std::remove_if(speakers_.begin(), speakers_.end(),
                                   [&](const auto& s) { return identityOfSid(s.first).isEmpty(); }),
                    speakers_.end());
}

SignalRoster::Changes SignalRoster::reset(const signal::JoinResponse& join) {
    // Version bookkeeping restarts from the join, so later updates are compared with it.
    versions_.reset(join);
    Changes changes;
    // Before the first join there is no local entry and no remotes (only reset sets local_, and
    // clear empties both), so the first call returns no changes.
    const bool first = !local_;
    const std::optional<Entry> oldLocal = local_;
    local_ = Entry{join.participant, oldLocal ? oldLocal->quality : ConnectionQuality::Unknown};
    if (oldLocal && toRoom(*oldLocal, true) != toRoom(*local_, true))
        changes.push_back({ChangeKind::Changed, local_->info.identity});

    std::vector<Entry> incoming;
    // The local sid is filtered out in case the server also lists it among the others.
    for (const signal::Participant& p : join.otherParticipants)
        if (shown(p) && p.sid != join.participant.sid) incoming.push_back(Entry{p, ConnectionQuality::Unknown});

    std::vector<Entry> next;
    // Old remotes are walked in their order, so those still present keep their place, and they are
    // matched by identity, not sid. Example: old [an, bo], join lists [bo, cy]: an is
    // Disconnected, bo stays first (Changed only if it differs), cy is appended as Connected.
    for (const Entry& old : remotes_) {
        auto it = std::find_if(incoming.begin(), incoming.end(),
                               [&](const Entry& e) { return e.info.identity == old.info.identity; });
        if (it == incoming.end()) {
            changes.push_back({ChangeKind::Disconnected, old.info.identity});
            continue;
        }
        // Quality survives only for the same connection; a new sid starts Unknown.
        Entry kept{it->info, it->info.sid == old.info.sid ? old.quality : ConnectionQuality::Unknown};
        // The state is compared apart because toRoom does not carry it.
        if (toRoom(kept, false) != toRoom(old, false) || kept.info.state != old.info.state)
            changes.push_back({ChangeKind::Changed, old.info.identity});
        next.push_back(std::move(kept));
        // Erasing each match leaves only newcomers in incoming.
        incoming.erase(it);
    }
    for (Entry& e : incoming) {
        if (!first) changes.push_back({ChangeKind::Connected, e.info.identity});
        next.push_back(std::move(e));
    }
    remotes_ = std::move(next);
    forgetSpeakersNotPresent();
    return changes;
}

SignalRoster::Changes SignalRoster::apply(signal::ParticipantUpdate update) {
    Changes changes;
    // Updates that arrive before the first join are ignored.
    if (!local_) return changes;
    versions_.dropStale(update);
    for (signal::Participant& p : update.participants) {
        // The local participant's info is replaced wholesale, and a change is reported only when
        // its converted view differs.
        if (p.sid == local_->info.sid) {
            if (p.state == signal::ParticipantState::Disconnected) continue; // the server says so with a leave
            const RoomParticipant before = toRoom(*local_, true);
            local_->info = std::move(p);
            if (toRoom(*local_, true) != before) changes.push_back({ChangeKind::Changed, local_->info.identity});
            continue;
        }
        if (!shown(p)) {
            // Gone: only the connection that left (the same person may already be back with a new one).
            auto it = std::find_if(remotes_.begin(), remotes_.end(), [&](const Entry& e) {
                // Matching by sid means a disconnect of an old connection does not remove a person
                // who is already back under a new sid. A hidden update also matches by identity,
                // so becoming hidden removes the person whatever the sid.
                return e.info.sid == p.sid || (p.permission && p.permission->hidden && e.info.identity == p.identity);
            });
            if (it == remotes_.end()) continue;
            const QString identity = it->info.identity;
            remotes_.erase(it);
            forgetSpeakersNotPresent();
            changes.push_back({ChangeKind::Disconnected, identity});
            continue;
        }
        // A known identity under a different sid is a new connection. Its old speaker entry is
        // dropped, its quality reset, and it is always reported Changed.
        if (Entry* e = remoteByIdentity(p.identity)) {
            const RoomParticipant before = toRoom(*e, false);
            const signal::ParticipantState stateBefore = e->info.state;
            const bool sameConnection = e->info.sid == p.sid;
            if (!sameConnection) {
                speakers_.erase(std::remove_if(speakers_.begin(), speakers_.end(),
                                               [&](const auto& s) { return s.first == e->info.sid; }),
                                speakers_.end());
                e->quality = ConnectionQuality::Unknown;
            }
            e->info = std::move(p);
            if (!sameConnection || toRoom(*e, false) != before || e->info.state != stateBefore)
                changes.push_back({ChangeKind::Changed, e->info.identity});
            continue;
        }
        const QString identity = p.identity;
        // New shown participants are appended, keeping the order in which they became known.
        remotes_.push_back(Entry{std::move(p), ConnectionQuality::Unknown});
        changes.push_back({ChangeKind::Connected, identity});
    }
    return changes;
}

std::optional<QStringList> SignalRoster::applySpeakers(const signal::SpeakersChanged& changed) {
    const QStringList before = activeSpeakers();
    for (const signal::Speaker& s : changed.speakers) {
        auto it = std::find_if(speakers_.begin(), speakers_.end(), [&](const auto& e) { return e.first == s.participantSid; });
        // An inactive speaker is removed whether or not its sid is known.
        if (!s.active) {
            if (it != speakers_.end()) speakers_.erase(it);
            continue;
        }
        // Skipping unknown sids keeps speakers_ to known participants at the time of insertion.
        if (identityOfSid(s.participantSid).isEmpty()) continue; // not (yet) known here
        if (it != speakers_.end())
            it->second = s.level;
        else
            speakers_.emplace_back(s.participantSid, s.level);
    }
    // Stable sort by level, loudest first, so equal levels keep their earlier order. Example: [an
    // 0.5], then bo becomes active at 0.8, gives [bo, an].
    std::stable_sort(speakers_.begin(), speakers_.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    QStringList after = activeSpeakers();
    // Level changes alone that keep the identity order return nothing.
    if (after == before) return std::nullopt;
    return after;
}

std::vector<std::pair<QString, ConnectionQuality>> SignalRoster::applyQuality(const signal::ConnectionQualityUpdate& update) {
    std::vector<std::pair<QString, ConnectionQuality>> changed;
    for (const signal::QualityInfo& q : update.updates) {
        // bySid includes the local entry; sids not known are skipped.
        Entry* e = bySid(q.participantSid);
        if (!e) continue;
        const ConnectionQuality quality = connectionQualityFrom(q.quality);
        if (e->quality == quality) continue;
        e->quality = quality;
        changed.emplace_back(e->info.identity, quality);
    }
    return changed;
}

std::optional<QString> SignalRoster::applyRemoteMute(const signal::MuteTrack& mute) {
    // Only remote tracks are searched, and the first track with that sid decides.
    for (Entry& e : remotes_)
        for (signal::Track& t : e.info.tracks)
            if (t.sid == mute.sid) {
                if (t.muted == mute.muted) return std::nullopt;
                t.muted = mute.muted;
                return e.info.identity;
            }
    return std::nullopt;
}

void SignalRoster::clear() {
    // Versions are reset too, so the next reset counts as a first join.
    versions_ = {};
    local_.reset();
    remotes_.clear();
    speakers_.clear();
}

std::optional<RoomParticipant> SignalRoster::localBase() const {
    if (!local_) return std::nullopt;
    return toRoom(*local_, true);
}

std::vector<RoomParticipant> SignalRoster::remotes() const {
    std::vector<RoomParticipant> out;
    out.reserve(remotes_.size());
    for (const Entry& e : remotes_) out.push_back(toRoom(e, false));
    return out;
}

// The same filter as for publications, so every remote publication has one entry here.
std::vector<RemoteTrack> SignalRoster::subscribedTracks() const {
    std::vector<RemoteTrack> out;
    for (const Entry& e : remotes_)
        for (const signal::Track& t : e.info.tracks) {
            const std::optional<TrackSource> source = trackSourceFrom(t.source);
            if (!source || !isMedia(t)) continue;
            out.push_back(RemoteTrack{t.sid, e.info.identity, e.info.name, *source, t.muted});
        }
    return out;
}

// Every remote with that identity contributes, in roster order.
QStringList SignalRoster::trackSids(const QString& identity, TrackSource source) const {
    QStringList sids;
    for (const Entry& e : remotes_) {
        if (e.info.identity != identity) continue;
        for (const signal::Track& t : e.info.tracks)
            if (trackSourceFrom(t.source) == source && isMedia(t)) sids << t.sid;
    }
    return sids;
}

QStringList SignalRoster::activeSpeakers() const {
    QStringList ids;
    // The result follows the speakers_ order; sids no longer known are left out.
    for (const auto& s : speakers_) {
        const QString id = identityOfSid(s.first);
        if (!id.isEmpty()) ids << id;
    }
    return ids;
}

} // namespace vl::room
