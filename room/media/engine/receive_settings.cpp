/*
 * Tracks the wanted receive settings of each remote video track and turns differences from what
 * was last sent into grouped update messages. setTracks prunes every map to the present tracks,
 * and setTurnedOff records the application's choice for present tracks only. refresh recomputes
 * wanted settings through the demand callback and reports the changes. takeMessages compares
 * wanted against sent, records them as sent and emits one message per distinct settings value.
 */
#include "room/media/engine/receive_settings.h"

#include <algorithm>

namespace vl::room {

TrackSettings trackSettingsFor(bool adaptiveStream, bool turnedOff, QSize demand) {
    // A turn-off wins over everything. Without the adaptive stream a track is received with no
    // size preference. With it, an empty demand, whether no sink or a 320x0 tile, pauses the
    // track.
    if (turnedOff) return {true, {}};
    if (!adaptiveStream) return {false, {}};
    if (demand.isEmpty()) return {true, {}};
    return {false, demand};
}

signal::VideoQuality qualityFor(QSize size) {
    // For example, 640x360 is not above 360 lines, so it is Medium. 160x90 is Low, and an empty
    // size asks for High.
    if (size.isEmpty() || size.height() > 360) return signal::VideoQuality::High;
    if (size.height() > 180) return signal::VideoQuality::Medium;
    return signal::VideoQuality::Low;
}

void ReceiveSettings::setTracks(const QStringList& videoSids) {
    std::set<QString> next(videoSids.begin(), videoSids.end());
    for (auto it = wanted_.begin(); it != wanted_.end();) it = next.count(it->first) ? std::next(it) : wanted_.erase(it);
    for (auto it = sent_.begin(); it != sent_.end();) it = next.count(it->first) ? std::next(it) : sent_.erase(it);
    for (auto it = turnedOff_.begin(); it != turnedOff_.end();) it = next.count(*it) ? std::next(it) : turnedOff_.erase(it);
    tracks_ = std::move(next);
}

void ReceiveSettings::setTurnedOff(const QStringList& sids, bool off) {
    for (const QString& sid : sids) {
        // Sids that are not present tracks are ignored, so a turn-off cannot be recorded before
        // its track arrives.
        if (!tracks_.count(sid)) continue;
        if (off)
            turnedOff_.insert(sid);
        else
            turnedOff_.erase(sid);
    }
}

std::vector<std::pair<QString, TrackSettings>> ReceiveSettings::refresh(const Demand& demand, const QStringList& sids) {
    std::vector<std::pair<QString, TrackSettings>> changed;
    auto one = [&](const QString& sid) {
        if (!tracks_.count(sid)) return;
        const TrackSettings next = trackSettingsFor(adaptive_, turnedOff_.count(sid) > 0, demand ? demand(sid) : QSize());
        auto it = wanted_.find(sid);
        // An unchanged wanted value is not reported, so repeating a refresh with the same demand
        // returns nothing.
        if (it != wanted_.end() && it->second == next) return;
        wanted_[sid] = next;
        changed.emplace_back(sid, next);
    };
    if (sids.isEmpty())
        for (const QString& sid : tracks_) one(sid);
    else
        for (const QString& sid : sids) one(sid);
    return changed;
}

TrackSettings ReceiveSettings::wanted(const QString& sid) const {
    auto it = wanted_.find(sid);
    return it == wanted_.end() ? TrackSettings{} : it->second;
}

std::vector<signal::UpdateTrackSettings> ReceiveSettings::takeMessages() {
    // Settings → the tracks that need them, in a stable order.
    std::vector<std::pair<TrackSettings, QStringList>> groups;
    for (const auto& [sid, settings] : wanted_) {
        auto sent = sent_.find(sid);
        // A track never sent counts as the server's default, so a wanted default needs no message.
        const TrackSettings told = sent == sent_.end() ? TrackSettings{} : sent->second;
        if (told == settings) continue;
        sent_[sid] = settings;
        // A linear search keeps groups in the map's sid order, so messages come out in a stable
        // order.
        auto g = std::find_if(groups.begin(), groups.end(), [&](const auto& e) { return e.first == settings; });
        if (g == groups.end())
            groups.push_back({settings, {sid}});
        else
            g->second << sid;
    }
    std::vector<signal::UpdateTrackSettings> messages;
    for (const auto& [settings, sids] : groups) {
        signal::UpdateTrackSettings m;
        m.trackSids = sids;
        m.disabled = settings.disabled;
        m.quality = qualityFor(settings.size);
        m.width = quint32(qMax(0, settings.size.width()));
        m.height = quint32(qMax(0, settings.size.height()));
        messages.push_back(std::move(m));
    }
    return messages;
}

void ReceiveSettings::forgetSent() {
    // Tracks at the server's default need nothing; the others are told again.
    sent_.clear();
}

void ReceiveSettings::clear() {
    tracks_.clear();
    turnedOff_.clear();
    wanted_.clear();
    sent_.clear();
}

} // namespace vl::room
