/*
 * Classifies device error names by exact lookup in three fixed name tables. A refusal name is
 * Blocked, a missing-device name None, and any other name Busy. In the room, an error with a code
 * whose name is in none of the tables is the media client's own and becomes Network. problemName
 * turns either enum into its log word.
 */
#include "room/devices/media_problem.h"

#include <array>

namespace vl::room {
namespace {

// Names of a refusal; 564 holds the names of a missing device, and their order does not matter.
constexpr std::array<QStringView, 3> kBlockedNames{u"NotAllowedError", u"SecurityError", u"PermissionDeniedError"};
constexpr std::array<QStringView, 3> kNoneNames{u"NotFoundError", u"OverconstrainedError", u"DevicesNotFoundError"};
// Other names the platforms give a device that is there and allowed but would not start.
constexpr std::array<QStringView, 5> kOtherDeviceNames{u"NotReadableError", u"TrackStartError", u"AbortError",
                                                       u"ConstraintNotSatisfiedError", u"InvalidStateError"};

// Linear scan with exact, case-sensitive comparison; the tables hold at most five names.
template <std::size_t N>
bool contains(const std::array<QStringView, N>& names, QStringView name) {
    for (QStringView n : names)
        if (n == name) return true;
    return false;
}

} // namespace

MediaProblem mediaProblemOf(QStringView errorName) {
    if (contains(kBlockedNames, errorName)) return MediaProblem::Blocked;
    if (contains(kNoneNames, errorName)) return MediaProblem::None;
    // Every other name falls here, including kOtherDeviceNames, unknown names and the empty name.
    return MediaProblem::Busy;
}

bool isDeviceErrorName(QStringView errorName) {
    return contains(kBlockedNames, errorName) || contains(kNoneNames, errorName) ||
           contains(kOtherDeviceNames, errorName);
}

RoomMediaProblem roomMediaProblemOf(const QString& errorName, std::optional<int> code) {
    // A code alone is not enough for Network. "SecurityError" with code 18 is a device name and
    // stays Blocked. "" with code 1 is Network, and "Error" without a code is Busy.
    if (code && !isDeviceErrorName(errorName)) return RoomMediaProblem::Network;
    return toRoomProblem(mediaProblemOf(errorName));
}

RoomMediaProblem toRoomProblem(MediaProblem problem) {
    switch (problem) {
    case MediaProblem::Blocked: return RoomMediaProblem::Blocked;
    case MediaProblem::None: return RoomMediaProblem::None;
    case MediaProblem::Busy: return RoomMediaProblem::Busy;
    }
    // Reached only for a value outside the enumerators; Busy is the same catch-all as in
    // mediaProblemOf.
    return RoomMediaProblem::Busy;
}

// Goes through toRoomProblem so both overloads share one set of words.
QString problemName(MediaProblem problem) { return problemName(toRoomProblem(problem)); }

QString problemName(RoomMediaProblem problem) {
    switch (problem) {
    case RoomMediaProblem::Blocked: return QStringLiteral("blocked");
    case RoomMediaProblem::None: return QStringLiteral("none");
    case RoomMediaProblem::Busy: return QStringLiteral("busy");
    case RoomMediaProblem::Network: return QStringLiteral("network");
    }
    return {};
}

} // namespace vl::room
