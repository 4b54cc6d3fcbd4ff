/*
 * Drives each local source through None, Opening, Publishing and Published. setEnabled opens the
 * capture through the engine, opened() sends AddTrack and starts a timeout, and trackPublished()
 * completes the wait once the server confirms. Each source has a Slot holding its phase, the
 * latest wish (wanted), the pending callbacks and a timer. Server messages find their slot by cid
 * or sid, and finish() runs every waiting callback with one shared result.
 */
#include "room/media/engine/local_publisher.h"

#include "common/timer.h"
#include "room/media/engine/media_log.h"
#include "room/media/engine/signal_constants.h"
#include "room/media/engine/signal_mapping.h"

namespace vl::room {
namespace {

MediaError clientError(int code, const char* message) { return MediaError{{}, code, QString::fromLatin1(message)}; }

// The name doubles as the track name sent in AddTrack and as the prefix of the cid.
const char* sourceName(TrackSource source) {
    switch (source) {
    case TrackSource::Camera: return "camera";
    case TrackSource::Microphone: return "microphone";
    case TrackSource::ScreenShare: return "screen_share";
    }
    return "track";
}

} // namespace

LocalPublisher::LocalPublisher(MediaEngine& engine, TimerFactory& timers, const RoomOptions& options)
    : engine_(engine), options_(options) {
    for (TrackSource source : {TrackSource::Camera, TrackSource::Microphone, TrackSource::ScreenShare}) {
        Slot& s = slot(source);
        s.source = source;
        s.name = QString::fromLatin1(sourceName(source));
        // The timer's callback captures `this`; the timer is owned by the slot's unique_ptr.
        s.timeout = timers.create([this, source] { timedOut(source); });
    }
}

LocalPublisher::~LocalPublisher() = default;

// Indexes slots_ by the enum's underlying value, which has to stay below the array's size of 3.
LocalPublisher::Slot& LocalPublisher::slot(TrackSource source) { return slots_[size_t(source)]; }

void LocalPublisher::setEnabled(TrackSource source, bool enabled, const QString& deviceId, bool connected,
                                const PublishPermissions& permissions, EnableDone done) {
    Slot& s = slot(source);
    // The connection and permission checks apply only to enabling; a disable always proceeds.
    if (enabled && !connected) {
        if (done) done(clientError(kNotConnected, "the media room is not connected"));
        return;
    }
    if (enabled && !permissions.allows(source)) {
        if (done) done(clientError(kNotAllowed, "publishing this source is not allowed"));
        return;
    }
    // The wish is recorded before the phase switch, so a disable during Opening or Publishing is
    // applied when that step ends.
    s.wanted = enabled;
    if (s.phase != Phase::None && enabled && deviceId != s.deviceId) {
        // Another device: the capture switches, the publication stays.
        s.deviceId = deviceId;
        if (s.phase != Phase::Opening) engine_.openLocal(source, deviceId, {});
    }
    switch (s.phase) {
    case Phase::None:
        if (!enabled) {
            if (done) done(std::nullopt);
            return;
        }
        // The callback waits in the slot until opened() and, later, the server's answer settle the
        // outcome.
        s.phase = Phase::Opening;
        s.deviceId = deviceId;
        s.waiting.push_back(std::move(done));
        {
            // Bumping the attempt makes any older open completion for this slot a no-op in
            // opened().
            const quint64 attempt = ++s.attempt;
            engine_.openLocal(source, deviceId, [this, source, attempt](const std::optional<MediaError>& error) {
                opened(source, attempt, error);
            });
        }
        return;
    case Phase::Opening:
    case Phase::Publishing:
        if (enabled)
            s.waiting.push_back(std::move(done));
        else if (done)
            done(std::nullopt); // applied once the server confirms the track
        return;
    case Phase::Published:
        // muted equal to !enabled means the publication already is as asked; for example, enabling
        // an unmuted track only answers.
        if (s.muted == !enabled) {
            if (done) done(std::nullopt);
            return;
        }
        sendMute(s, !enabled);
        notifyChanged();
        if (done) done(std::nullopt);
        return;
    }
}

void LocalPublisher::opened(TrackSource source, quint64 attempt, const std::optional<MediaError>& error) {
    Slot& s = slot(source);
    // Drops a stale completion: either a newer attempt started, or reset or abandon moved the slot
    // on.
    if (s.attempt != attempt || s.phase != Phase::Opening) return;
    if (error) {
        qCInfo(lcMedia).noquote() << "[media]" << s.name << "could not be opened:" << error->name;
        s.phase = Phase::None;
        s.wanted = false;
        finish(s, error);
        return;
    }
    // Disabled while the device was opening: the capture is closed and the callers succeed without
    // publishing.
    if (!s.wanted) {
        engine_.closeLocal(source);
        s.phase = Phase::None;
        finish(s, std::nullopt);
        return;
    }
    // The counter makes cids unique across sources and attempts, for example "camera-1" then
    // "microphone-2", so a TrackPublished matches only the current request.
    s.cid = QStringLiteral("%1-%2").arg(s.name).arg(++nextCid_);
    signal::AddTrack add;
    add.cid = s.cid;
    add.name = s.name;
    add.kind = source == TrackSource::Microphone ? signal::TrackKind::Audio : signal::TrackKind::Video;
    add.source = signalTrackSource(source);
    if (source == TrackSource::Camera) {
        add.width = kLocalVideoWidth;
        add.height = kLocalVideoHeight;
    }
    add.disableDtx = !options_.dtx;
    add.disableRed = !options_.red;
    s.phase = Phase::Publishing;
    // If no TrackPublished with this cid arrives in time, timedOut() closes the capture and fails
    // the waiting calls.
    s.timeout->start(kPublishTimeoutMs);
    qCInfo(lcMedia).noquote() << "[media] publishing" << s.name;
    if (auto send = events_.send) send(add);
}

bool LocalPublisher::trackPublished(const signal::TrackPublished& published) {
    for (Slot& s : slots_) {
        if (s.phase != Phase::Publishing || s.cid != published.cid) continue;
        s.timeout->stop();
        s.phase = Phase::Published;
        s.sid = published.track.sid;
        s.muted = published.track.muted;
        engine_.setLocalTrackId(s.source, s.sid);
        engine_.setLocalMuted(s.source, s.muted);
        // The server's mute state disagrees with the wish (muted while wanted, or unmuted after a
        // disable during publishing), so a correction is sent.
        if (s.muted == s.wanted) sendMute(s, !s.wanted);
        notifyChanged();
        finish(s, std::nullopt);
        return true;
    }
    return false;
}

bool LocalPublisher::trackUnpublished(const QString& sid) {
    for (Slot& s : slots_) {
        if (s.phase != Phase::Published || s.sid != sid) continue;
        engine_.closeLocal(s.source);
        s.phase = Phase::None;
        s.sid.clear();
        s.muted = false;
        // The slot returns to None, so the next enable opens and publishes anew.
        s.wanted = false;
        notifyChanged();
        return true;
    }
    return false;
}

bool LocalPublisher::serverMuted(const signal::MuteTrack& mute) {
    for (Slot& s : slots_) {
        if (s.phase != Phase::Published || s.sid != mute.sid) continue;
        // A repeated mute with the same state changes nothing and notifies no one, but still
        // counts as local.
        if (s.muted != mute.muted) {
            s.muted = mute.muted;
            // The server's decision becomes the wish, so a later enable sees a change and unmutes.
            s.wanted = !mute.muted;
            engine_.setLocalMuted(s.source, s.muted);
            notifyChanged();
        }
        return true;
    }
    return false;
}

bool LocalPublisher::isLocalTrack(const QString& sid) const {
    for (const Slot& s : slots_)
        if (s.phase == Phase::Published && s.sid == sid) return true;
    return false;
}

// Re-sends the stored mute state only for published slots; those still opening or publishing send
// nothing.
void LocalPublisher::resendState() {
    for (Slot& s : slots_)
        if (s.phase == Phase::Published)
            if (auto send = events_.send) send(signal::MuteTrack{s.sid, s.muted});
}

void LocalPublisher::abandon() {
    // Clearing first means reset()'s finish() finds no callbacks to run.
    for (Slot& s : slots_) s.waiting.clear();
    reset();
}

void LocalPublisher::reset() {
    for (Slot& s : slots_) {
        s.timeout->stop();
        if (s.phase != Phase::None) engine_.closeLocal(s.source);
        s.phase = Phase::None;
        s.wanted = false;
        s.sid.clear();
        s.cid.clear();
        s.muted = false;
        // Advancing the attempt turns any open completion still in flight into a no-op.
        ++s.attempt;
    }
    // Callbacks run in a second loop after every slot is reset, so a callback that re-enters sees
    // no half-reset slot.
    for (Slot& s : slots_) finish(s, clientError(kUnpublished, "the media room was left"));
}

std::vector<TrackPublication> LocalPublisher::publications() const {
    std::vector<TrackPublication> out;
    for (const Slot& s : slots_) {
        if (s.phase != Phase::Published) continue;
        out.push_back(TrackPublication{s.sid, s.source, s.name, s.muted, TrackHandle{s.sid}});
    }
    return out;
}

void LocalPublisher::timedOut(TrackSource source) {
    Slot& s = slot(source);
    // A timer firing after the confirmation or a reset finds another phase and does nothing.
    if (s.phase != Phase::Publishing) return;
    qCInfo(lcMedia).noquote() << "[media]" << s.name << "was not confirmed by the server";
    engine_.closeLocal(source);
    s.phase = Phase::None;
    s.wanted = false;
    s.cid.clear();
    finish(s, clientError(kPublishTimeout, "the server did not confirm the track"));
}

void LocalPublisher::sendMute(Slot& s, bool muted) {
    s.muted = muted;
    engine_.setLocalMuted(s.source, muted);
    if (auto send = events_.send) send(signal::MuteTrack{s.sid, muted});
}

void LocalPublisher::finish(Slot& s, const std::optional<MediaError>& error) {
    // The callbacks may call back into this publisher: take them first.
    std::vector<EnableDone> waiting = std::exchange(s.waiting, {});
    for (EnableDone& done : waiting)
        if (done) done(error);
}

void LocalPublisher::notifyChanged() {
    if (auto f = events_.changed) f();
}

} // namespace vl::room
