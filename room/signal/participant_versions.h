#pragma once
// Out-of-order participant updates: the media server numbers each state of a participant
// (Participant::version), and an update can reach a participant after a newer one (a join response
// and an update crossing, a resent update after a reconnect). Applying it would bring back an older
// state: a participant who left shown again, a track unmuted again. One ParticipantVersions per
// signal connection remembers the newest version seen of each participant and drops older ones.
//
// Version 0 means the sender does not number its states: such an entry is always taken.
#include "room/signal/signal_messages.h"

#include <QHash>
#include <QString>

namespace vl::room::signal {

class ParticipantVersions {
public:
    // Starts over from a join response: its participants are the newest known.
    void reset(const JoinResponse& join);

    // Removes from `update` each participant older than the newest seen (one log line each) and
    // remembers the versions of the rest. Returns how many were removed.
    int dropStale(ParticipantUpdate& update);

    // Whether `participant` is older than the newest seen of it.
    bool isStale(const Participant& participant) const;

private:
    void remember(const Participant& participant);

    QHash<QString, quint32> newest_;  // by participant sid
};

} // namespace vl::room::signal
