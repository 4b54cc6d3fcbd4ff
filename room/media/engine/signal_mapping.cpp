/*
 * Translates the signalling protocol's disconnect reasons, connection qualities and track sources
 * into the room's own enums, and the room's track sources back. It also gives each room disconnect
 * reason a short name. Each translation is a switch over the listed enumerators. A return after
 * the switch catches any value no case matches.
 */
#include "room/media/engine/signal_mapping.h"

namespace vl::room {

DisconnectReason disconnectReasonFrom(signal::DisconnectReason reason) {
    using S = signal::DisconnectReason;
    switch (reason) {
    case S::ClientInitiated: return DisconnectReason::ClientInitiated;
    case S::DuplicateIdentity: return DisconnectReason::DuplicateIdentity;
    case S::ServerShutdown: return DisconnectReason::ServerShutdown;
    case S::ParticipantRemoved: return DisconnectReason::ParticipantRemoved;
    case S::RoomDeleted: return DisconnectReason::RoomDeleted;
    case S::StateMismatch: return DisconnectReason::StateMismatch;
    case S::JoinFailure: return DisconnectReason::JoinFailure;
    case S::Migration: return DisconnectReason::Migration;
    case S::SignalClose: return DisconnectReason::SignalClose;
    case S::RoomClosed: return DisconnectReason::RoomClosed;
    // Protocol reasons the room does not distinguish all collapse to Unknown. Callers cannot tell
    // these apart from a truly unknown reason.
    case S::Unknown:
    case S::UserUnavailable:
    case S::UserRejected:
    case S::SipTrunkFailure:
    case S::ConnectionTimeout:
    case S::MediaFailure:
    case S::AgentError: return DisconnectReason::Unknown;
    }
    // Reached only for a value no case names, such as an integer cast to the enum.
    return DisconnectReason::Unknown;
}

const char* disconnectReasonName(DisconnectReason reason) {
    switch (reason) {
    case DisconnectReason::Unknown: return "unknown";
    case DisconnectReason::ClientInitiated: return "clientInitiated";
    case DisconnectReason::DuplicateIdentity: return "duplicateIdentity";
    case DisconnectReason::ServerShutdown: return "serverShutdown";
    case DisconnectReason::ParticipantRemoved: return "participantRemoved";
    case DisconnectReason::RoomDeleted: return "roomDeleted";
    case DisconnectReason::StateMismatch: return "stateMismatch";
    case DisconnectReason::JoinFailure: return "joinFailure";
    case DisconnectReason::Migration: return "migration";
    case DisconnectReason::SignalClose: return "signalClose";
    case DisconnectReason::RoomClosed: return "roomClosed";
    }
    // "?" marks a value outside the enum and is distinct from "unknown", which names the Unknown
    // enumerator.
    return "?";
}

ConnectionQuality connectionQualityFrom(signal::ConnectionQuality quality) {
    switch (quality) {
    case signal::ConnectionQuality::Excellent: return ConnectionQuality::Excellent;
    case signal::ConnectionQuality::Good: return ConnectionQuality::Good;
    case signal::ConnectionQuality::Poor: return ConnectionQuality::Poor;
    case signal::ConnectionQuality::Lost: return ConnectionQuality::Lost;
    }
    // The room's Unknown quality has no protocol counterpart here. It is given only for a value no
    // case matches.
    return ConnectionQuality::Unknown;
}

std::optional<TrackSource> trackSourceFrom(signal::TrackSource source) {
    switch (source) {
    case signal::TrackSource::Camera: return TrackSource::Camera;
    case signal::TrackSource::Microphone: return TrackSource::Microphone;
    case signal::TrackSource::ScreenShare: return TrackSource::ScreenShare;
    // Screen-share audio and unknown sources have no room counterpart, so they give none rather
    // than a guessed source.
    case signal::TrackSource::ScreenShareAudio:
    case signal::TrackSource::Unknown: return std::nullopt;
    }
    return std::nullopt;
}

signal::TrackSource signalTrackSource(TrackSource source) {
    switch (source) {
    case TrackSource::Camera: return signal::TrackSource::Camera;
    case TrackSource::Microphone: return signal::TrackSource::Microphone;
    case TrackSource::ScreenShare: return signal::TrackSource::ScreenShare;
    }
    // Reached only for a value outside the three room sources. The protocol's Unknown is never
    // produced for a valid source.
    return signal::TrackSource::Unknown;
}

} // namespace vl::room
