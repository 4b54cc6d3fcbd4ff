#pragma once
// The participants of a signalling media room, as the server describes them: the local
// participant and the others in the order they became known, their tracks, connection quality
// and the active speakers. Updates older than what is known are dropped (per participant
// version). Each call returns what changed, for the room's events.
//
// The local participant's own publications are not kept here: the room's publisher knows them.
#include "room/media/engine/media_engine.h"
#include "room/media/media_participant.h"
#include "room/signal/participant_versions.h"
#include "room/signal/signal_messages.h"

#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

namespace vl::room {

class SignalRoster {
public:
    enum class ChangeKind { Connected, Disconnected, Changed };
    struct Change {
        ChangeKind kind;
        QString identity;
        bool operator==(const Change&) const = default;
    };
    using Changes = std::vector<Change>;

    // A join response, the first or a later one: what it lists replaces what is known (the
    // changes are empty the first time). Participants still present keep their place.
    Changes reset(const signal::JoinResponse& join);
    Changes apply(signal::ParticipantUpdate update);
    // The new list of active speakers (identities, loudest first) when it changed. The server
    // sends only the speakers whose state changed.
    std::optional<QStringList> applySpeakers(const signal::SpeakersChanged& speakers);
    // The participants whose quality changed, with the new quality.
    std::vector<std::pair<QString, ConnectionQuality>> applyQuality(const signal::ConnectionQualityUpdate& update);
    // The server muted or unmuted a remote track: the owner's identity when something changed.
    std::optional<QString> applyRemoteMute(const signal::MuteTrack& mute);
    void clear();

    bool joined() const { return local_.has_value(); }
    QString localSid() const { return local_ ? local_->info.sid : QString(); }
    QString localIdentity() const { return local_ ? local_->info.identity : QString(); }
    // The local participant without publications; none before the join.
    std::optional<RoomParticipant> localBase() const;
    std::vector<RoomParticipant> remotes() const;
    int remoteCount() const { return int(remotes_.size()); }
    // Every remote audio and video track (with auto-subscription, all of them are received).
    std::vector<RemoteTrack> subscribedTracks() const;
    // The sids of one remote participant's tracks of that source.
    QStringList trackSids(const QString& identity, TrackSource source) const;
    QStringList activeSpeakers() const;

private:
    struct Entry {
        signal::Participant info;
        ConnectionQuality quality = ConnectionQuality::Unknown;
    };
    RoomParticipant toRoom(const Entry& entry, bool isLocal) const;
    Entry* remoteByIdentity(const QString& identity);
    Entry* bySid(const QString& sid);
    QString identityOfSid(const QString& sid) const;
    void forgetSpeakersNotPresent();

    signal::ParticipantVersions versions_;
    std::optional<Entry> local_;
    std::vector<Entry> remotes_;
    // Active speakers by participant sid with their level, loudest first.
    std::vector<std::pair<QString, float>> speakers_;
};

} // namespace vl::room
