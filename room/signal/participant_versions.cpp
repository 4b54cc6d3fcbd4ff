/*
 * Keeps, for each participant sid, the highest nonzero version seen. reset seeds it from a join
 * response. dropStale filters an update against it and raises it with each entry it keeps, so a
 * later entry in the same update is judged against an earlier one.
 */
#include "room/signal/participant_versions.h"

#include <QDebug>

#include <algorithm>

namespace vl::room::signal {

void ParticipantVersions::reset(const JoinResponse& join) {
    newest_.clear();
    remember(join.participant);
    for (const Participant& p : join.otherParticipants) remember(p);
}

bool ParticipantVersions::isStale(const Participant& participant) const {
    if (participant.version == 0) return false;
    const auto it = newest_.constFind(participant.sid);
    // An unknown sid is never stale, and an equal version passes, so a repeat of the newest state
    // is kept.
    return it != newest_.cend() && participant.version < it.value();
}

int ParticipantVersions::dropStale(ParticipantUpdate& update) {
    int dropped = 0;
    QList<Participant> kept;
    kept.reserve(update.participants.size());
    for (Participant& p : update.participants) {
        if (isStale(p)) {
            qInfo().noquote() << "[signal] update of participant" << p.sid << "ignored: version" << p.version
                              << "is older than" << newest_.value(p.sid);
            ++dropped;
            continue;
        }
        remember(p);
        kept.append(std::move(p));
    }
    update.participants = std::move(kept);
    return dropped;
}

void ParticipantVersions::remember(const Participant& participant) {
    if (participant.version == 0) return;
    // operator[] inserts 0 for a new sid, so max then takes the version as it comes.
    quint32& newest = newest_[participant.sid];
    newest = std::max(newest, participant.version);
}

} // namespace vl::room::signal
