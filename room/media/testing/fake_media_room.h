#pragma once
// A media room that tests drive by hand: it records what the owner asks of it, and the test
// says when a connect or disconnect completes and what the media client reports.
#include "room/media/media_room.h"

#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace vl::room::testing {

class FakeMediaRoom final : public MediaRoom {
public:
    explicit FakeMediaRoom(RoomOptions options) : options_(options) {}
    ~FakeMediaRoom() override;

    // --- MediaRoom
    void setListener(MediaRoomListener listener) override { listener_ = std::move(listener); }
    void connect(const QString& url, const QString& token, ConnectDone done) override;
    void disconnect(std::function<void()> done) override;
    ConnectionState connectionState() const override { return state_; }
    std::optional<RoomParticipant> localParticipant() const override;
    std::vector<RoomParticipant> remoteParticipants() const override { return remotes_; }
    int remoteParticipantCount() const override { return int(remotes_.size()); }
    void startAudio() override { ++startAudioCalls; }
    bool canPlaybackAudio() const override { return canPlayback_; }
    void setAudioGain(const QString& identity, double gain) override { gains[identity] = gain; }
    void receiveVideo(const QString& identity, bool receive) override { receiveVideoCalls.emplace_back(identity, receive); }
    void attachVideo(const TrackHandle& track, QVideoSink* sink, QSize size) override {
        videoAttachments[track.id] = {sink, size};
    }
    void detachVideo(const TrackHandle& track, QVideoSink*) override { videoAttachments.erase(track.id); }
    void readReceiverStats(const QString& identity, StatsDone done) override;
    std::optional<AudioLevelSample> latestAudioLevel(const QString& identity) const override;
    void setMicrophoneEnabled(bool enabled, const QString& deviceId, EnableDone done) override;
    void setCameraEnabled(bool enabled, const QString& deviceId, EnableDone done) override;

    // --- What the owner did
    const RoomOptions& options() const { return options_; }
    bool hasListener() const { return bool(listener_.connectionStateChanged) || bool(listener_.disconnected); }
    int connectCalls = 0;
    QString url;
    QString token;
    int disconnectCalls = 0;
    int startAudioCalls = 0;
    std::vector<std::pair<QString, bool>> receiveVideoCalls;
    std::map<QString, double> gains;
    std::map<QString, std::pair<QVideoSink*, QSize>> videoAttachments; // by track handle
    struct EnableCall {
        TrackSource source;
        bool enabled;
        QString deviceId;
        EnableDone done;
    };
    std::vector<EnableCall> enableCalls;

    // --- Driving it
    // When set, disconnect() waits for completeDisconnect(); otherwise it completes at once.
    bool holdDisconnect = false;
    bool connectPending() const { return bool(connectDone_); }
    bool disconnectPending() const { return bool(disconnectDone_); }
    void completeConnect();
    // The server refused the token. Like the media client, the room then also reports a
    // disconnect with the same reason (unless `reportDisconnect` is false).
    void rejectConnect(DisconnectReason reason = DisconnectReason::JoinFailure, bool reportDisconnect = true);
    void completeDisconnect();
    // The client's own state change (reconnecting and back).
    void setState(ConnectionState state);
    // The server ended this connection.
    void drop(DisconnectReason reason);

    void setLocal(RoomParticipant local);
    // Participants join, change and leave; `notify` false plays a missed event.
    void addRemote(RoomParticipant participant, bool notify = true);
    void updateRemote(RoomParticipant participant, bool notify = true);
    void removeRemote(const QString& identity, bool notify = true);
    void setSpeakers(const QStringList& identities);
    void setQuality(const QString& identity, ConnectionQuality quality);
    void setCanPlayback(bool canPlayback);
    void reportClientError(const QString& message);
    void setStats(const QString& identity, std::vector<ReceiverStats> stats) { stats_[identity] = std::move(stats); }
    void setAudioLevel(const QString& identity, AudioLevelSample sample) { levels_[identity] = sample; }

    // Tells the factory that made it when it is destroyed.
    std::function<void()> onDestroyed;

private:
    RoomParticipant* findRemote(const QString& identity);

    RoomOptions options_;
    MediaRoomListener listener_;
    ConnectionState state_ = ConnectionState::Disconnected;
    ConnectDone connectDone_;
    std::function<void()> disconnectDone_;
    std::optional<RoomParticipant> local_;
    std::vector<RoomParticipant> remotes_;
    bool canPlayback_ = true;
    std::map<QString, std::vector<ReceiverStats>> stats_;
    std::map<QString, AudioLevelSample> levels_;
};

// Makes FakeMediaRoom objects and keeps track of them (a destroyed room's slot becomes null).
class FakeMediaRoomFactory final : public MediaRoomFactory {
public:
    FakeMediaRoomFactory() : rooms_(std::make_shared<std::vector<FakeMediaRoom*>>()) {}
    ~FakeMediaRoomFactory() override;
    std::unique_ptr<MediaRoom> create(const RoomOptions& options) override;

    // Applied to every room made from now on.
    bool holdDisconnect = false;

    int created() const { return int(rooms_->size()); }
    // The room made `index`-th (0-based), or null once destroyed.
    FakeMediaRoom* room(int index) const { return (*rooms_)[size_t(index)]; }
    FakeMediaRoom* last() const { return rooms_->empty() ? nullptr : rooms_->back(); }
    int alive() const;

private:
    std::shared_ptr<std::vector<FakeMediaRoom*>> rooms_;
};

} // namespace vl::room::testing
