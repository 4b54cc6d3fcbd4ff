#pragma once
// The per-screen rules of the session channel as pure functions: offline flag, resync and offline
// polling decisions.
#include <QtGlobal>

namespace vl::rt {

// What the screen is told: no network, or no open socket once the connect grace is over.
bool channelOffline(bool networkAvailable, bool socketOpen, bool graceOver);

// Resync bookkeeping. The first connection after the screen mounts re-reads nothing; once the
// socket has been up and gone down, or an offline poll has run, the next connection resyncs once.
struct ResyncState {
    bool due = false;        // the next connection must resync
    bool waiting = false;    // the spread timer of a resync runs
    bool wasOnline = false;  // the socket has been up while the screen was mounted
};

struct ResyncStep {
    bool armSpread = false;  // arm the spread timer (delay floor(r · 2000))
    bool cancelSpread = false;
};

ResyncStep resyncOnOnline(ResyncState& s);
ResyncStep resyncOnOffline(ResyncState& s);
void resyncOnOfflinePoll(ResyncState& s);
// The spread timer fired: true when the resync handler runs.
bool resyncFire(ResyncState& s);

// First offline poll after the socket went down: 5000 ms plus floor(r · 5000).
qint64 firstOfflinePollMs(double r);

} // namespace vl::rt
