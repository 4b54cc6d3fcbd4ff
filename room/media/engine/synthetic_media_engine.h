#pragma once
// The synthetic media plane: no RTP, everything made up from the local school's media side
// channel (see MediaSimChannel).
//
// - Each received camera (and screen share) is a test card (TestCard) drawn at the size its
//   largest visible sink asks for, up to 15 frames a second on one shared timer, and only while
//   the track is received, unmuted and shown in a sink.
// - Each received microphone carries the speaking level of its owner from the side channel.
// - Receiver statistics run from the side channel's network conditions of the sender: 50 packets
//   a second for audio, 45 for video, of which `loss` are lost (ReceivedCounters).
// - The local camera, once opened, is a test card of the local participant: its preview.
#include "room/media/engine/media_engine.h"
#include "room/media/engine/media_sim_channel.h"
#include "room/media/engine/received_counters.h"
#include "room/media/engine/video_feed.h"

#include <QObject>
#include <array>
#include <map>
#include <memory>
#include <set>

namespace vl {
class Clock;
class Timer;
class TimerFactory;
} // namespace vl

namespace vl::room {

class SyntheticMediaEngine final : public MediaEngine {
public:
    SyntheticMediaEngine(Clock& clock, TimerFactory& timers, SignalSocketFactory& sideChannelSockets);
    ~SyntheticMediaEngine() override;
    SyntheticMediaEngine(const SyntheticMediaEngine&) = delete;
    SyntheticMediaEngine& operator=(const SyntheticMediaEngine&) = delete;

    void setEvents(Events events) override { events_ = std::move(events); }
    void start(const MediaSession& session) override;
    void updateToken(const QString& token) override;
    void stop() override;

    void setRemoteTracks(const std::vector<RemoteTrack>& tracks) override;
    void setVideoReceived(const QString& trackSid, bool received, QSize size) override;
    void setAudioGain(const QString& identity, double gain) override { gains_[identity] = gain; }
    std::vector<ReceiverStats> receiverStats(const QString& identity) override;
    std::optional<AudioLevelSample> latestAudioLevel(const QString& identity) const override;

    void attachVideo(const QString& trackId, QVideoSink* sink, QSize size) override;
    void detachVideo(const QString& trackId, QVideoSink* sink) override;
    QSize videoDemand(const QString& trackId) const override;

    void openLocal(TrackSource source, const QString& deviceId, EnableDone done) override;
    void setLocalTrackId(TrackSource source, const QString& sid) override;
    void setLocalMuted(TrackSource source, bool muted) override;
    void closeLocal(TrackSource source) override;

    // What the side channel says of this participant's own uplink.
    const NetConditions& uplink() const { return uplink_; }
    // The playback gain set for a participant (1 when none was set).
    double audioGain(const QString& identity) const;
    // Frames drawn for a track so far.
    qint64 framesDelivered(const QString& trackId) const;
    bool frameTimerActive() const;

private:
    struct Remote {
        RemoteTrack track;
        bool received = false;
        QSize size;
        ReceivedCounters counters;
        std::unique_ptr<VideoFeed> feed; // video tracks
    };
    struct Local {
        bool open = false;
        bool muted = false;
        QString deviceId;
        QString sid;
        std::unique_ptr<VideoFeed> feed; // the camera
    };
    struct Level {
        double level = 0;
        qint64 atMs = 0;
    };

    static bool flowing(const Remote& r) { return r.received && !r.track.muted; }
    bool active(const Remote& r) const { return r.feed && flowing(r) && r.feed->hasVisibleSink(); }
    bool active(const Local& l) const { return l.feed && l.open && !l.muted && !l.sid.isEmpty() && l.feed->hasVisibleSink(); }
    NetConditions netOf(const QString& identity) const;
    double levelNow(const QString& identity) const;
    VideoFeed* feedOf(const QString& trackId) const;
    void watch(QVideoSink* sink);
    void sinkDestroyed();
    void netChanged(const MediaSimNet& net);
    void updateFrameTimer();
    void tick();
    void demandChanged(const QString& trackId);

    Clock& clock_;
    Events events_;
    std::optional<MediaSession> session_;
    MediaSimChannel channel_;
    std::map<QString, NetConditions> net_;
    NetConditions uplink_;
    std::map<QString, Level> levels_;
    std::map<QString, double> gains_;
    std::map<QString, Remote> remotes_; // by track sid
    std::array<Local, 3> locals_;       // by TrackSource
    std::unique_ptr<Timer> frameTimer_;
    std::set<QVideoSink*> watched_;
    QObject context_; // receiver of the sinks' destroyed signals
};

} // namespace vl::room
