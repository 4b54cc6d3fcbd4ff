/*
 * Builds ready-made signalling values for tests from a few arguments, with fixed values for
 * everything else. Tracks go into participants, and participants go into a join response. gone()
 * rewrites a participant already built into its disconnected form, so a test can script a join
 * followed by later updates of the same participant.
 */
#pragma once
// Signalling messages for tests, built in one line each.
#include "room/signal/signal_messages.h"

namespace vl::room::testing {

inline signal::Track cameraTrack(const QString& sid, bool muted = false) {
    signal::Track t;
    t.sid = sid;
    t.name = QStringLiteral("camera");
    t.kind = signal::TrackKind::Video;
    t.source = signal::TrackSource::Camera;
    t.muted = muted;
    // Only the camera track carries a size, 640×360; the microphone track leaves width and height
    // at the struct's defaults.
    t.width = 640;
    t.height = 360;
    return t;
}

inline signal::Track microphoneTrack(const QString& sid, bool muted = false) {
    signal::Track t;
    t.sid = sid;
    t.name = QStringLiteral("microphone");
    t.kind = signal::TrackKind::Audio;
    t.source = signal::TrackSource::Microphone;
    t.muted = muted;
    return t;
}

inline signal::Participant participant(const QString& sid, const QString& identity, quint32 version,
                                       QList<signal::Track> tracks = {}) {
    signal::Participant p;
    p.sid = sid;
    p.identity = identity;
    // Display names are derived from the identity, so "teacher-1" becomes "Name of teacher-1"
    // unless the caller overwrites it, as joinResponse does.
    p.name = QStringLiteral("Name of ") + identity;
    p.state = signal::ParticipantState::Active;
    p.version = version;
    p.tracks = std::move(tracks);
    return p;
}

// Takes the participant by value and changes only its state and version, keeping its sid, identity
// and tracks; the caller picks the new version.
inline signal::Participant gone(signal::Participant p, quint32 version) {
    p.state = signal::ParticipantState::Disconnected;
    p.version = version;
    return p;
}

// A join as "teacher-1" (sid PA_me, allowed to publish camera and microphone) with the others given.
inline signal::JoinResponse joinResponse(QList<signal::Participant> others = {}, qint32 pingIntervalSec = 5,
                                         qint32 pingTimeoutSec = 15) {
    signal::JoinResponse j;
    j.room.sid = QStringLiteral("RM_1");
    j.room.name = QStringLiteral("class-42");
    // The local participant starts at version 1 with no tracks.
    j.participant = participant(QStringLiteral("PA_me"), QStringLiteral("teacher-1"), 1);
    j.participant.name = QStringLiteral("Trần Thị Mai");
    j.participant.permission = signal::Permission{true, true, false,
                                                  {signal::TrackSource::Camera, signal::TrackSource::Microphone}, false};
    j.otherParticipants = std::move(others);
    j.pingIntervalSec = pingIntervalSec;
    j.pingTimeoutSec = pingTimeoutSec;
    return j;
}

} // namespace vl::room::testing
