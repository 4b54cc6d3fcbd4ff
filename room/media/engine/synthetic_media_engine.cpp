/*
 * Simulates a media plane without real media. It builds received tracks from the roster's track
 * list and applies network conditions and speaking levels pushed over a side-channel socket. It
 * also draws test-card frames into attached video sinks. Each remote track keeps counters that are
 * advanced up to now under the previous state before any change, so stats reflect the conditions
 * that held over time. Local tracks live in locals_, indexed by TrackSource. A single frame timer
 * runs only while some remote or local feed is active, and start() stops any earlier session
 * first.
 */
#include "room/media/engine/synthetic_media_engine.h"

#include "common/clock.h"
#include "common/timer.h"
#include "room/media/engine/media_log.h"
#include "room/media/engine/signal_urls.h"
#include "room/media/engine/synthetic_constants.h"

namespace vl::room {

SyntheticMediaEngine::SyntheticMediaEngine(Clock& clock, TimerFactory& timers, SignalSocketFactory& sideChannelSockets)
    : clock_(clock), channel_(sideChannelSockets, timers) {
    frameTimer_ = timers.create([this] { tick(); }, true);
    // Each level is stored with its arrival time so levelNow can let it expire.
    channel_.setEvents({[this](const MediaSimNet& net) { netChanged(net); },
                        [this](const MediaSimLevel& level) { levels_[level.identity] = Level{level.level, clock_.monotonicMs()}; }});
}

SyntheticMediaEngine::~SyntheticMediaEngine() {
    // Events are cleared first so that nothing stop() does can call back into the owner during
    // destruction.
    events_ = {};
    stop();
}

void SyntheticMediaEngine::start(const MediaSession& session) {
    // Stopping first keeps the previous session's tracks, levels and conditions from carrying
    // over.
    stop();
    session_ = session;
    channel_.start(mediaSimUrl(session.url, session.token));
}

void SyntheticMediaEngine::updateToken(const QString& token) {
    // Without a session nothing happens; otherwise the side channel's address is rebuilt with the
    // new token.
    if (!session_) return;
    session_->token = token;
    channel_.setUrl(mediaSimUrl(session_->url, token));
}

void SyntheticMediaEngine::stop() {
    channel_.stop();
    session_.reset();
    remotes_.clear();
    // Local slots are reset in place because locals_ is indexed by source.
    for (Local& l : locals_) l = Local{};
    net_.clear();
    uplink_ = {};
    levels_.clear();
    frameTimer_->stop();
}

// --- Receiving ---------------------------------------------------------------------------------

NetConditions SyntheticMediaEngine::netOf(const QString& identity) const {
    auto it = net_.find(identity);
    return it == net_.end() ? NetConditions{} : it->second;
}

double SyntheticMediaEngine::levelNow(const QString& identity) const {
    auto it = levels_.find(identity);
    // A level older than kLevelHoldMs counts as silence. One received at 1000 ms is returned until
    // 1300 ms and gives 0 from 1301 ms.
    if (it == levels_.end() || clock_.monotonicMs() - it->second.atMs > kLevelHoldMs) return 0;
    return it->second.level;
}

void SyntheticMediaEngine::netChanged(const MediaSimNet& net) {
    // Conditions for the local identity are the uplink, not those of any received track.
    if (session_ && net.identity == session_->identity) {
        uplink_ = net.net;
        return;
    }
    const qint64 now = clock_.monotonicMs();
    const NetConditions before = netOf(net.identity);
    // The time so far ran under the old conditions.
    for (auto& [sid, r] : remotes_)
        if (r.track.identity == net.identity) r.counters.advance(now, flowing(r), before);
    net_[net.identity] = net.net;
}

void SyntheticMediaEngine::setRemoteTracks(const std::vector<RemoteTrack>& tracks) {
    const qint64 now = clock_.monotonicMs();
    std::map<QString, Remote> next;
    for (const RemoteTrack& t : tracks) {
        auto it = remotes_.find(t.sid);
        if (it == remotes_.end()) {
            // New tracks start counting from now; only non-microphone tracks get a video feed.
            Remote r{t, t.source == TrackSource::Microphone, {}, ReceivedCounters(t.source, now), nullptr};
            if (t.source != TrackSource::Microphone) r.feed = std::make_unique<VideoFeed>(t.identity, t.name);
            next.emplace(t.sid, std::move(r));
            continue;
        }
        // A known track's counters are brought up to now under its old state before the new
        // description replaces it. Tracks missing from the new list are dropped along with their
        // feeds.
        Remote r = std::move(it->second);
        r.counters.advance(now, flowing(r), netOf(r.track.identity));
        r.track = t;
        if (r.feed) r.feed->setName(t.name);
        next.emplace(t.sid, std::move(r));
    }
    remotes_ = std::move(next);
    updateFrameTimer();
}

void SyntheticMediaEngine::setVideoReceived(const QString& trackSid, bool received, QSize size) {
    auto it = remotes_.find(trackSid);
    if (it == remotes_.end()) return;
    Remote& r = it->second;
    // The counters are advanced first, so the time so far is counted under the old received state.
    r.counters.advance(clock_.monotonicMs(), flowing(r), netOf(r.track.identity));
    r.received = received;
    r.size = size;
    updateFrameTimer();
}

std::vector<ReceiverStats> SyntheticMediaEngine::receiverStats(const QString& identity) {
    const qint64 now = clock_.monotonicMs();
    const NetConditions net = netOf(identity);
    std::vector<ReceiverStats> out;
    for (auto& [sid, r] : remotes_) {
        if (r.track.identity != identity) continue;
        r.counters.advance(now, flowing(r), net);
        // When a sink asks for a size, the frame size follows that demand; otherwise it is the
        // size given to setVideoReceived.
        const QSize frame = r.feed && !r.feed->demand().isEmpty() ? TestCard::frameSize(r.feed->demand()) : r.size;
        ReceiverStats s = r.counters.stats(sid, net, frame);
        // A muted microphone reports level 0 whatever the side channel sent.
        if (r.track.source == TrackSource::Microphone) s.audioLevel = r.track.muted ? 0 : levelNow(identity);
        out.push_back(std::move(s));
    }
    return out;
}

std::optional<AudioLevelSample> SyntheticMediaEngine::latestAudioLevel(const QString& identity) const {
    // A level is returned only for a flowing microphone track of that identity.
    for (const auto& [sid, r] : remotes_)
        if (r.track.identity == identity && r.track.source == TrackSource::Microphone && flowing(r))
            return AudioLevelSample{levelNow(identity), clock_.monotonicMs()};
    return std::nullopt;
}

double SyntheticMediaEngine::audioGain(const QString& identity) const {
    auto it = gains_.find(identity);
    // With no gain set, the gain is 1.0.
    return it == gains_.end() ? 1.0 : it->second;
}

// --- Outputs -----------------------------------------------------------------------------------

VideoFeed* SyntheticMediaEngine::feedOf(const QString& trackId) const {
    // Remote sids are searched first, then local feeds. A local track with no sid yet never
    // matches, even for an empty id.
    auto it = remotes_.find(trackId);
    if (it != remotes_.end()) return it->second.feed.get();
    for (const Local& l : locals_)
        if (l.feed && !l.sid.isEmpty() && l.sid == trackId) return l.feed.get();
    return nullptr;
}

void SyntheticMediaEngine::attachVideo(const QString& trackId, QVideoSink* sink, QSize size) {
    VideoFeed* feed = feedOf(trackId);
    // A null sink or an unknown track is ignored.
    if (!feed || !sink) return;
    watch(sink);
    // The demand is reported only when attaching changed it.
    if (feed->attach(sink, size)) demandChanged(trackId);
    updateFrameTimer();
}

void SyntheticMediaEngine::detachVideo(const QString& trackId, QVideoSink* sink) {
    VideoFeed* feed = feedOf(trackId);
    if (!feed) return;
    if (feed->detach(sink)) demandChanged(trackId);
    updateFrameTimer();
}

QSize SyntheticMediaEngine::videoDemand(const QString& trackId) const {
    const VideoFeed* feed = feedOf(trackId);
    return feed ? feed->demand() : QSize();
}

qint64 SyntheticMediaEngine::framesDelivered(const QString& trackId) const {
    const VideoFeed* feed = feedOf(trackId);
    return feed ? feed->framesDelivered() : 0;
}

bool SyntheticMediaEngine::frameTimerActive() const { return frameTimer_->isActive(); }

void SyntheticMediaEngine::watch(QVideoSink* sink) {
    // Each sink is connected once. The connection lives on context_, so it cannot fire after the
    // engine is gone.
    if (!watched_.insert(sink).second) return;
    QObject::connect(sink, &QObject::destroyed, &context_, [this, sink] {
        watched_.erase(sink);
        sinkDestroyed();
    });
}

void SyntheticMediaEngine::sinkDestroyed() {
    QStringList changed;
    for (auto& [sid, r] : remotes_)
        if (r.feed && r.feed->prune()) changed << sid;
    for (Local& l : locals_)
        if (l.feed) l.feed->prune();
    for (const QString& sid : changed) demandChanged(sid);
    updateFrameTimer();
}

void SyntheticMediaEngine::demandChanged(const QString& trackId) {
    if (!remotes_.count(trackId)) return; // the local preview asks nothing of the server
    if (auto f = events_.videoDemandChanged) f(trackId);
}

void SyntheticMediaEngine::updateFrameTimer() {
    bool any = false;
    for (const auto& [sid, r] : remotes_) any = any || active(r);
    for (const Local& l : locals_) any = any || active(l);
    // A timer already running is not restarted, so its tick phase is kept.
    if (any && !frameTimer_->isActive())
        frameTimer_->start(kFrameIntervalMs);
    else if (!any)
        frameTimer_->stop();
}

void SyntheticMediaEngine::tick() {
    const qint64 now = clock_.monotonicMs();
    for (auto& [sid, r] : remotes_)
        if (active(r)) r.feed->deliver(now);
    for (Local& l : locals_)
        if (active(l)) l.feed->deliver(now);
}

// --- Sending -----------------------------------------------------------------------------------

void SyntheticMediaEngine::openLocal(TrackSource source, const QString& deviceId, EnableDone done) {
    Local& l = locals_[size_t(source)];
    l.open = true;
    l.deviceId = deviceId;
    // A local camera feed is made only with a session and only once; completion is reported at
    // once with no error.
    if (source == TrackSource::Camera && !l.feed && session_)
        l.feed = std::make_unique<VideoFeed>(session_->identity, session_->name);
    updateFrameTimer();
    if (done) done(std::nullopt);
}

void SyntheticMediaEngine::setLocalTrackId(TrackSource source, const QString& sid) {
    locals_[size_t(source)].sid = sid;
    updateFrameTimer();
}

void SyntheticMediaEngine::setLocalMuted(TrackSource source, bool muted) {
    locals_[size_t(source)].muted = muted;
    updateFrameTimer();
}

void SyntheticMediaEngine::closeLocal(TrackSource source) {
    // Closing resets the whole slot, including its feed and sid.
    locals_[size_t(source)] = Local{};
    updateFrameTimer();
}

} // namespace vl::room
