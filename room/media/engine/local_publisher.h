#pragma once
// The local microphone and camera of a signalling media room. The first enable opens the device
// and publishes it (AddTrack, confirmed by the server's TrackPublished); after that, enabling and
// disabling mute and unmute the publication (MuteTrack), and another device id switches the
// capture without publishing again.
//
// - Calls made while a publication is on its way wait for it; all of them complete when the
//   server confirms (or fails), and the latest wish is applied then (a camera switched off while
//   being published ends up published and muted).
// - A source the server does not let this participant publish fails at once (kNotAllowed), as
//   does any enable while the room is not connected (kNotConnected).
// - The server may mute or unpublish a local track; the next enable publishes again.
#include "room/media/engine/media_engine.h"
#include "room/signal/signal_messages.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace vl {
class Timer;
class TimerFactory;
} // namespace vl

namespace vl::room {

class LocalPublisher {
public:
    struct Events {
        std::function<void(const signal::Request& request)> send;
        // The local publications changed.
        std::function<void()> changed;
    };

    LocalPublisher(MediaEngine& engine, TimerFactory& timers, const RoomOptions& options);
    ~LocalPublisher();
    LocalPublisher(const LocalPublisher&) = delete;
    LocalPublisher& operator=(const LocalPublisher&) = delete;

    void setEvents(Events events) { events_ = std::move(events); }

    void setEnabled(TrackSource source, bool enabled, const QString& deviceId, bool connected,
                    const PublishPermissions& permissions, EnableDone done);

    // Server messages; each returns whether it concerned a local track.
    bool trackPublished(const signal::TrackPublished& published);
    bool trackUnpublished(const QString& sid);
    bool serverMuted(const signal::MuteTrack& mute);
    bool isLocalTrack(const QString& sid) const;

    // After the signalling connection was resumed: tells the server the mute state again.
    void resendState();
    // The room is left: waiting calls fail, captures close, publications are forgotten.
    void reset();
    // The room goes away: the same, but waiting calls are dropped without running.
    void abandon();

    std::vector<TrackPublication> publications() const;

private:
    enum class Phase { None, Opening, Publishing, Published };
    struct Slot {
        TrackSource source = TrackSource::Camera;
        Phase phase = Phase::None;
        bool wanted = false;
        QString deviceId;
        QString cid;
        QString sid;
        QString name;
        bool muted = false;
        quint64 attempt = 0;
        std::vector<EnableDone> waiting;
        std::unique_ptr<Timer> timeout;
    };

    Slot& slot(TrackSource source);
    void opened(TrackSource source, quint64 attempt, const std::optional<MediaError>& error);
    void timedOut(TrackSource source);
    void sendMute(Slot& s, bool muted);
    // Completes every waiting call of `s` with `error` (none = success).
    void finish(Slot& s, const std::optional<MediaError>& error);
    void notifyChanged();

    MediaEngine& engine_;
    RoomOptions options_;
    Events events_;
    std::array<Slot, 3> slots_;
    int nextCid_ = 0;
};

} // namespace vl::room
