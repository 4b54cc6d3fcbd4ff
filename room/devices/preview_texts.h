#pragma once
// The room text key of the line the device check shows for a microphone or camera status
// (the texts themselves live in the room tables). A camera switched off shows its title and
// "off" instead, so it has no key of its own.
#include "room/devices/cam_status.h"
#include "room/devices/mic_status.h"

#include <QString>

namespace vl::room {

QString micStatusTextKey(MicStatus status);
// Empty for `off`.
QString camStatusTextKey(CamStatus status);

} // namespace vl::room
