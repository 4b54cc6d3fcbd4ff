#pragma once
// What went wrong with a microphone or camera, from the error the platform or the media client
// gave. Device errors are named as the platforms name them ("NotAllowedError", "NotFoundError",
// "NotReadableError", …); an error of the media client itself carries a numeric code instead.
#include <QString>
#include <QStringView>
#include <optional>

namespace vl::room {

enum class MediaProblem {
    Blocked, // permission refused
    None,    // no such device
    Busy,    // any other device error (in use by another application, failed to start)
};

// A problem of a device in the room: a device problem, or the device opened but publishing it to
// the media room failed.
enum class RoomMediaProblem { Blocked, None, Busy, Network };

// The problem of a device error name; any name not known as a refusal or a missing device is busy.
MediaProblem mediaProblemOf(QStringView errorName);

// Whether the name is one of the platforms' device error names (as opposed to an error of the
// media client).
bool isDeviceErrorName(QStringView errorName);

// The problem of a failed enable in the room: a device error maps as mediaProblemOf(); an error
// that carries a numeric code and is not a device error is the media client's own: network.
RoomMediaProblem roomMediaProblemOf(const QString& errorName, std::optional<int> code);

RoomMediaProblem toRoomProblem(MediaProblem problem);

// "blocked", "none", "busy", "network": for logs and reports.
QString problemName(MediaProblem problem);
QString problemName(RoomMediaProblem problem);

} // namespace vl::room
