/*
 * Compares which cameras are wanted with the camera publications this code turned off before, and
 * returns only the changes while updating turnedOff to match. Entries are keyed by identity and
 * tied to a publication sid, so a republished camera or a departed participant loses its entry.
 */
#include "room/media/video_receive.h"

#include <set>

namespace vl::room {

VideoReceivePlan planVideoReceive(const std::vector<RoomParticipant>& remotes, const WantVideo& want,
                                  std::map<QString, QString>& turnedOff) {
    VideoReceivePlan plan;
    std::set<QString> seen;
    for (const RoomParticipant& p : remotes) {
        const TrackPublication* camera = p.publication(TrackSource::Camera);
        if (!camera) continue;
        seen.insert(p.identity);
        auto it = turnedOff.find(p.identity);
        if (it != turnedOff.end() && it->second != camera->sid) {
            turnedOff.erase(it); // a new publication: nothing of ours applies to it
            it = turnedOff.end();
        }
        // An empty WantVideo wants every camera.
        const bool wanted = !want || want(p.identity);
        if (!wanted && it == turnedOff.end()) {
            turnedOff[p.identity] = camera->sid;
            plan.turnOff << p.identity;
        } else if (wanted && it != turnedOff.end()) {
            turnedOff.erase(it);
            plan.lift << p.identity;
        }
    }
    // Forgets identities without a camera publication in this call, those who left included, and
    // plans no lift for them.
    for (auto it = turnedOff.begin(); it != turnedOff.end();)
        it = seen.count(it->first) ? std::next(it) : turnedOff.erase(it);
    return plan;
}

} // namespace vl::room
