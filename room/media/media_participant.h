#pragma once
// What a media room tells about one participant: a snapshot of the media client's live state,
// read again on every change.
#include <QList>
#include <QString>
#include <vector>

namespace vl::room {

enum class TrackSource { Camera, Microphone, ScreenShare };

// The media server's connection-quality score of a participant.
enum class ConnectionQuality { Unknown, Excellent, Good, Poor, Lost };

// An opaque handle of a track: what a video tile or an audio output attaches to. Null when there
// is no track.
struct TrackHandle {
    QString id;

    bool isNull() const { return id.isEmpty(); }
    explicit operator bool() const { return !id.isEmpty(); }
    bool operator==(const TrackHandle&) const = default;
};

struct TrackPublication {
    QString sid;
    TrackSource source = TrackSource::Camera;
    // The track name as published (a screen share's name tells its kind).
    QString name;
    bool muted = false;
    // The track once subscribed (remote) or published (local); null otherwise.
    TrackHandle track;

    bool operator==(const TrackPublication&) const = default;
};

// What the server lets the local participant publish.
struct PublishPermissions {
    bool canPublish = false;
    // Allowed sources; empty means every source.
    QList<TrackSource> sources;

    bool allows(TrackSource source) const { return canPublish && (sources.isEmpty() || sources.contains(source)); }
    bool operator==(const PublishPermissions&) const = default;
};

struct RoomParticipant {
    QString identity; // the account id
    QString name;     // the full name carried in the token
    QString metadata;
    bool isLocal = false;
    std::vector<TrackPublication> publications;
    ConnectionQuality quality = ConnectionQuality::Unknown;
    // The media client's speaking flag (from the server's active-speaker changes).
    bool isSpeaking = false;
    // Meaningful for the local participant only.
    PublishPermissions permissions;

    // The first publication of that source, or null.
    const TrackPublication* publication(TrackSource source) const;
    // A publication of that source exists and is not muted.
    bool isEnabled(TrackSource source) const;
    bool isMicrophoneEnabled() const { return isEnabled(TrackSource::Microphone); }
    bool isCameraEnabled() const { return isEnabled(TrackSource::Camera); }

    bool operator==(const RoomParticipant&) const = default;
};

} // namespace vl::room
