#pragma once
// What this participant asks the server to send of each remote video track. A track is paused
// when the application turned it off (receiveVideo false) or, with the adaptive stream, while no
// visible sink shows it; otherwise it is received at the largest size it is drawn at. Only
// differences from what the server was last told are sent, tracks with the same settings in one
// message.
#include "room/signal/signal_messages.h"

#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <set>
#include <vector>

namespace vl::room {

struct TrackSettings {
    bool disabled = false;
    QSize size; // empty: no preference (the server's full quality)

    bool operator==(const TrackSettings&) const = default;
};

TrackSettings trackSettingsFor(bool adaptiveStream, bool turnedOff, QSize demand);
// The simulcast layer for a size: High without one or above 360 lines, Medium above 180, else Low.
signal::VideoQuality qualityFor(QSize size);

class ReceiveSettings {
public:
    using Demand = std::function<QSize(const QString& trackSid)>;

    explicit ReceiveSettings(bool adaptiveStream) : adaptive_(adaptiveStream) {}

    // The remote video tracks present now; the others are forgotten.
    void setTracks(const QStringList& videoSids);
    void setTurnedOff(const QStringList& sids, bool off);
    // Works out the wanted settings of `sids` (every track when empty) and returns the tracks
    // whose wanted settings changed, with the new settings.
    std::vector<std::pair<QString, TrackSettings>> refresh(const Demand& demand, const QStringList& sids = {});
    TrackSettings wanted(const QString& sid) const;
    // The messages that bring the server to the wanted settings; they count as sent.
    std::vector<signal::UpdateTrackSettings> takeMessages();
    // The server may have missed what was sent (a dropped connection): send it all again.
    void forgetSent();
    void clear();

private:
    bool adaptive_;
    std::set<QString> tracks_;
    std::set<QString> turnedOff_;
    std::map<QString, TrackSettings> wanted_;
    std::map<QString, TrackSettings> sent_; // absent: the server's default (received, no preference)
};

} // namespace vl::room
