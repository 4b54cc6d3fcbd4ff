#pragma once
// The words of connection quality in the room tables (text/tables/room_*.json): the bars' label,
// which is the tooltip and accessible name where only bars are drawn, the tile of a camera whose
// video is not received, and the weak-network toast.
#include "room/quality/net_level.h"

#include <QString>
#include <optional>

namespace vl {
class TextTable;
}

namespace vl::room {

// "netGood", "netMid", "netWeak"; none is still being measured: "measuring".
QString netLabelKey(std::optional<NetLevel> level);
QString netLabel(const TextTable& texts, std::optional<NetLevel> level);

inline constexpr char kAudioOnlyKey[] = "audioOnly";
inline constexpr char kWeakToastKey[] = "weakToast";

} // namespace vl::room
