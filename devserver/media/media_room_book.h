#pragma once
// The media stand-in's rooms: who is in which room with which tracks, what each asked to receive,
// and what test control made of their network and voice. Every change answers with the signalling
// messages it causes, addressed to participant sids; the server (media_server.h) puts them on the
// sockets. No sockets and no timers here.
//
// Rules:
// - A room exists while it has participants; the first join creates it (with a new sid).
// - A participant is numbered by version: 1 when it joins, one more with every change its peers
//   see (a track published or muted, leaving). Peers see each change as a ParticipantUpdate; the
//   participant itself sees its own changes too, but not its own join (the join response says it).
// - One identity per room: a second join of the same identity replaces the first (the first is
//   sent away as a duplicate; peers see it leave and the new one join).
// - A participant whose signal connection went away without a leave keeps its place, unseen by
//   peers, for the resume window; a resume within it takes the place back with the same sid.
// - Rooms named "probe_…" are private: their participants see nobody else and are seen by nobody.
// - Scripted participants (played by the school through test control) have no connection and
//   receive nothing.
#include "common/clock.h"
#include "common/random.h"
#include "room/signal/signal_messages.h"

#include <QHash>
#include <QMap>
#include <QString>
#include <optional>
#include <vector>

namespace vl::devserver::media {

namespace signal = vl::room::signal;

inline constexpr char kProbeRoomPrefix[] = "probe_";
bool isProbeRoom(const QString& room);

// What one subscriber asked of one track (UpdateSubscription, UpdateTrackSettings).
struct TrackWish {
    std::optional<bool> subscribed;  // none: never said (auto-subscription decides)
    bool disabled = false;
    signal::VideoQuality quality = signal::VideoQuality::High;
    quint32 width = 0;
    quint32 height = 0;
    quint32 fps = 0;
    bool settingsGiven = false;  // UpdateTrackSettings named this track
};

// What test control made of a participant's network: the connection quality the server reports,
// and the share of packets lost on the way from it to everyone else (none: the quality's own).
struct NetState {
    signal::ConnectionQuality quality = signal::ConnectionQuality::Excellent;
    std::optional<double> loss;
};

struct Member {
    signal::Participant info;
    bool scripted = false;
    bool connected = false;      // a signal connection holds it now
    qint64 resumeUntilMs = 0;    // while not connected: its place is kept until then (monotonic)
    bool autoSubscribe = true;
    QMap<QString, TrackWish> wishes;  // by track sid
    NetState net;
    double level = 0;            // voice level, 0..1; 0 is silent
};

struct MediaRoom {
    QString name;
    QString sid;
    qint64 createdAtMs = 0;      // wall clock
    std::vector<Member> members; // in the order they joined
};

// A message for one participant.
struct Delivery {
    QString toSid;
    signal::Response message;
};
using Deliveries = std::vector<Delivery>;

class MediaRoomBook {
public:
    // `clock`: wall time for join and creation times, monotonic time for resume windows.
    MediaRoomBook(Random& random, const Clock& clock, qint64 resumeWindowMs = 20'000);

    struct JoinRequest {
        QString room;
        QString identity;
        QString name;
        bool scripted = false;
        bool autoSubscribe = true;
    };
    struct Joined {
        QString sid;
        signal::JoinResponse join;             // for the new participant
        std::optional<QString> displacedSid;   // the earlier participant of the same identity
        bool displacedWasConnected = false;
        Deliveries updates;                    // for the others
    };
    Joined join(const JoinRequest& request, const QString& serverVersion = {});

    enum class ResumeOutcome {
        Resumed,   // the place is taken back
        Unknown,   // no such participant (any more): join again
        Mismatch,  // the sid belongs to another room or identity
    };
    struct Resumed {
        ResumeOutcome outcome = ResumeOutcome::Unknown;
        // The room as the participant sees it now (itself first), one ParticipantUpdate.
        Deliveries catchUp;
    };
    Resumed resume(const QString& room, const QString& identity, const QString& sid);
    // Where `sid` may resume: Mismatch when it exists in another room or for another identity.
    ResumeOutcome resumeCheck(const QString& room, const QString& identity, const QString& sid) const;

    // The participant's signal connection went away without a leave.
    void detach(const QString& sid);
    // Removes the participants whose place ran out; their leaves for the others.
    Deliveries expire();
    // The earliest moment (monotonic) a kept place runs out, or none.
    std::optional<qint64> nextExpiry() const;

    // The participant leaves (ClientInitiated) or is made to (ParticipantRemoved …).
    Deliveries leave(const QString& sid, signal::DisconnectReason reason);
    // Removes the room; the sids of the participants that were connected.
    std::vector<QString> deleteRoom(const QString& room);
    void clear();

    struct Published {
        std::optional<signal::Track> track;  // none: no such participant
        Deliveries messages;                 // TrackPublished for the publisher, then the updates
    };
    Published addTrack(const QString& sid, const signal::AddTrack& request);
    // False when the participant has no such track (nothing sent).
    bool mute(const QString& sid, const QString& trackSid, bool muted, Deliveries& out);
    void updateSubscription(const QString& sid, const signal::UpdateSubscription& request);
    void updateTrackSettings(const QString& sid, const signal::UpdateTrackSettings& request);

    // Test control. False when the room has no such identity.
    bool setNet(const QString& room, const QString& identity, NetState net);
    // SpeakersChanged for everyone who sees the speaker, when the level changed.
    bool setLevel(const QString& room, const QString& identity, double level, Deliveries& out);

    // The connection quality of everyone `sid` sees, itself included.
    signal::ConnectionQualityUpdate qualityFor(const QString& sid) const;

    const MediaRoom* room(const QString& name) const;
    const std::vector<MediaRoom>& rooms() const { return rooms_; }
    const Member* member(const QString& sid) const;
    const Member* member(const QString& room, const QString& identity) const;
    const MediaRoom* roomOf(const QString& sid) const;
    // Whether `viewer` sees `other` (always itself; nobody else in a probe room).
    static bool sees(const MediaRoom& room, const Member& viewer, const Member& other);

private:
    MediaRoom* findRoom(const QString& name);
    MediaRoom* findRoomOf(const QString& sid, Member** member);
    QString newId(const char* prefix);
    // ParticipantUpdate{member} for every connected participant who sees it; `andSelf` includes it.
    void announce(const MediaRoom& room, const Member& member, bool andSelf, Deliveries& out) const;
    // Removes the member (version up, disconnected) and announces it; drops the room when empty
    // unless `keepEmptyRoom` (a replacement is about to join).
    void remove(const QString& roomName, const QString& sid, signal::DisconnectReason reason, Deliveries& out,
                bool keepEmptyRoom = false);

    Random& random_;
    const Clock& clock_;
    qint64 resumeWindowMs_;
    std::vector<MediaRoom> rooms_;
};

} // namespace vl::devserver::media
