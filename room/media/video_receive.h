#pragma once
// Which remote cameras this room turns off (and back on), as a plan over the participants.
//
// For each remote camera publication: when the live room does not want that participant's video
// and this component has not turned it off, turn it off and remember the publication; when it is
// wanted again and was turned off here, lift that request so the adaptive stream governs it again.
// Only differences are sent. A new camera publication starts afresh.
#include "room/media/media_participant.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <vector>

namespace vl::room {

// Whether camera video of a participant is wanted; an empty function wants every camera.
using WantVideo = std::function<bool(const QString& identity)>;

struct VideoReceivePlan {
    QStringList turnOff; // receiveVideo(identity, false)
    QStringList lift;    // receiveVideo(identity, true)
};

// `turnedOff`: identity → the sid of the camera publication turned off here; updated in place.
VideoReceivePlan planVideoReceive(const std::vector<RoomParticipant>& remotes, const WantVideo& want,
                                  std::map<QString, QString>& turnedOff);

} // namespace vl::room
