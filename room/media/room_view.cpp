/*
 * Turns a snapshot of the media client's live state into the view the live room reads: each
 * participant becomes a ParticipantView, remote microphone tracks are collected for playback, and
 * the view keeps only its state while Idle or Failed.
 */
#include "room/media/room_view.h"

namespace vl::room {

std::optional<int> netLevelFrom(ConnectionQuality quality) {
    switch (quality) {
    case ConnectionQuality::Excellent: return 3;
    case ConnectionQuality::Good: return 2;
    case ConnectionQuality::Poor:
    case ConnectionQuality::Lost: return 1;
    case ConnectionQuality::Unknown: break;
    }
    return std::nullopt;
}

ParticipantView participantView(const RoomParticipant& p) {
    ParticipantView v;
    v.identity = p.identity;
    v.name = p.name;
    v.isLocal = p.isLocal;
    v.micOn = p.isMicrophoneEnabled();
    v.camOn = p.isCameraEnabled();
    if (v.camOn) v.videoTrack = p.publication(TrackSource::Camera)->track;
    v.quality = netLevelFrom(p.quality);
    // A participant flagged speaking with the microphone off shows as silent.
    v.speaking = v.micOn && p.isSpeaking;
    return v;
}

RoomView buildRoomView(const RoomSnapshot& s) {
    RoomView v;
    v.state = s.state;
    const bool hasRoom = s.state != RoomState::Idle && s.state != RoomState::Failed;
    if (!hasRoom) return v;
    v.room = s.room;
    if (s.local) v.local = participantView(*s.local);
    v.remotes.reserve(s.remotes.size());
    for (const RoomParticipant& p : s.remotes) {
        v.remotes.push_back(participantView(p));
        const TrackPublication* mic = p.publication(TrackSource::Microphone);
        // The muted flag is not checked: a muted microphone with a track is still listed; one
        // without a track is not.
        if (mic && mic->track) {
            v.remoteAudio.push_back(mic->track);
            v.remoteAudioOf.push_back({p.identity, mic->track});
        }
    }
    v.audioBlocked = s.state == RoomState::Connected && !s.canPlaybackAudio;
    return v;
}

} // namespace vl::room
