#pragma once
// What the network probe needs from the outside world: the school API's probe room
// (`networkProbe`, always from the network) and a media connection to it that can send a test
// track and report that track's statistics.
//
// Every asynchronous call answers exactly once through its callback, possibly after the probe has
// moved on (a new round, a finished round): the probe drops answers of rounds it left.
#include "room/quality/probe_rules.h"

#include <functional>
#include <optional>

namespace vl::room {

// The private probe room of this account (its name begins "probe_"; nobody else is in it).
struct ProbeRoom {
    QString livekitUrl;
    QString token;
};

class ProbeConnection {
public:
    virtual ~ProbeConnection() = default;

    // Asks the school API for a probe room; none when it was refused or could not be read.
    virtual void askProbeRoom(std::function<void(std::optional<ProbeRoom>)> done) = 0;
    // Connects to the probe room; false when the connection failed.
    virtual void connect(const ProbeRoom& room, std::function<void(bool connected)> done) = 0;
    // Whether this machine can make the grey-noise test track (kProbeTrack).
    virtual bool canMakeTestTrack() const = 0;
    // Publishes the test track; false when it could not be published.
    virtual void publishTestTrack(std::function<void(bool published)> done) = 0;
    // Reads the test track's statistics report; none when it could not be read.
    virtual void readTestTrackStats(std::function<void(std::optional<ProbeStatsReport>)> done) = 0;
    // Leaves the probe room (a leave started by this application). Safe when not connected.
    virtual void leave() = 0;
    // The media server's score of the own participant in the probe room, each time it changes.
    // Set to nothing when the probe goes away.
    virtual void setOnLocalQuality(std::function<void(ServerQuality)> callback) = 0;
};

} // namespace vl::room
