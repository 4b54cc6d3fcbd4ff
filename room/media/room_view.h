#pragma once
// What the live room reads of the media room: the state, the participants and the audio. Built
// afresh from the media client's live state after every event.
#include "room/media/media_participant.h"
#include "room/media/room_state.h"

#include <QString>
#include <optional>
#include <vector>

namespace vl::room {

class MediaRoom;

// 3 good, 2 medium, 1 weak; none when the server has not scored the participant.
std::optional<int> netLevelFrom(ConnectionQuality quality);

struct ParticipantView {
    QString identity; // the account id
    QString name;     // the full name carried in the token
    bool isLocal = false;
    bool micOn = false; // the microphone publication is enabled
    bool camOn = false; // the camera publication is enabled
    // The camera track when published and not muted; null otherwise.
    TrackHandle videoTrack;
    std::optional<int> quality;
    // Speaking while the microphone is on.
    bool speaking = false;

    bool operator==(const ParticipantView&) const = default;
};

struct RemoteAudio {
    QString identity;
    TrackHandle track;

    bool operator==(const RemoteAudio&) const = default;
};

struct RoomView {
    RoomState state = RoomState::Idle;
    // None while idle or failed.
    std::optional<ParticipantView> local;
    // In the client's participant order.
    std::vector<ParticipantView> remotes;
    // Audio playback is blocked while connected: the room offers "play again".
    bool audioBlocked = false;
    // The remote microphone tracks, and the same with their owners.
    std::vector<TrackHandle> remoteAudio;
    std::vector<RemoteAudio> remoteAudioOf;
    // The room itself, for screen sharing and the stage; none while failed or without a room.
    MediaRoom* room = nullptr;

    bool operator==(const RoomView&) const = default;
};

ParticipantView participantView(const RoomParticipant& p);

struct RoomSnapshot {
    RoomState state = RoomState::Idle;
    std::optional<RoomParticipant> local;
    std::vector<RoomParticipant> remotes;
    bool canPlaybackAudio = true;
    MediaRoom* room = nullptr;
};

RoomView buildRoomView(const RoomSnapshot& snapshot);

} // namespace vl::room
