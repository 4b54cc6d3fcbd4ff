#pragma once
// The media plane under a signalling media room: what is received from others (video into sinks,
// audio levels, receiver statistics) and what this participant captures and sends. The room does
// the signalling and tells the engine what the server agreed; the engine never talks to the
// signalling server itself.
//
// One engine per room, used on the room's thread. The synthetic engine generates everything from
// the local school's media side channel; a WebRTC engine takes its place later (it will also need
// the signalling's offer, answer and ICE candidate messages, which the room will pass through an
// addition to this seam).
#include "room/media/media_room.h"

#include <QSize>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QVideoSink;

namespace vl::room {

// Who this room is connected as, and where (the token is a secret: never logged).
struct MediaSession {
    QString url;       // the room's signalling base address
    QString token;
    QString identity;  // the local participant
    QString name;
};

// A remote track this participant is subscribed to.
struct RemoteTrack {
    QString sid;
    QString identity;  // its owner
    QString name;      // the owner's full name
    TrackSource source = TrackSource::Camera;
    bool muted = false;

    bool operator==(const RemoteTrack&) const = default;
};

class MediaEngine {
public:
    struct Events {
        // The sinks of a video track changed (attached, resized, detached or destroyed): the room
        // asks the server again for what it now needs.
        std::function<void(const QString& trackId)> videoDemandChanged;
        // An error of the media plane, for the room's client-error event.
        std::function<void(const QString& message)> error;
    };

    virtual ~MediaEngine() = default;
    virtual void setEvents(Events events) = 0;

    // The room joined; stop() ends everything (tracks, captures and outputs are dropped).
    virtual void start(const MediaSession& session) = 0;
    // The server gave a new token (for the engine's own reconnections).
    virtual void updateToken(const QString& token) = 0;
    virtual void stop() = 0;

    // --- Receiving
    // Every remote track subscribed now, replacing the previous list.
    virtual void setRemoteTracks(const std::vector<RemoteTrack>& tracks) = 0;
    // Whether a remote video track is being sent to this participant, and at what size.
    virtual void setVideoReceived(const QString& trackSid, bool received, QSize size) = 0;
    virtual void setAudioGain(const QString& identity, double gain) = 0;
    // Statistics of every received track of one participant (empty when none).
    virtual std::vector<ReceiverStats> receiverStats(const QString& identity) = 0;
    virtual std::optional<AudioLevelSample> latestAudioLevel(const QString& identity) const = 0;

    // --- Outputs: a remote video track (by sid) or the local camera (by its publication's sid).
    // Attaching the same sink again changes its size; an empty size counts as hidden.
    virtual void attachVideo(const QString& trackId, QVideoSink* sink, QSize size) = 0;
    virtual void detachVideo(const QString& trackId, QVideoSink* sink) = 0;
    // The largest size a visible sink of the track is drawn at; empty when none is.
    virtual QSize videoDemand(const QString& trackId) const = 0;

    // --- Sending
    // Opens the capture device of a local microphone or camera (empty id: the default); `done`
    // runs once, later or from inside the call, with the device's error if it failed.
    virtual void openLocal(TrackSource source, const QString& deviceId, EnableDone done) = 0;
    // The capture's track was published with this sid (its outputs are attached by that id).
    virtual void setLocalTrackId(TrackSource source, const QString& sid) = 0;
    virtual void setLocalMuted(TrackSource source, bool muted) = 0;
    virtual void closeLocal(TrackSource source) = 0;
};

// Makes one engine per room.
using MediaEngineMaker = std::function<std::unique_ptr<MediaEngine>()>;

} // namespace vl::room
