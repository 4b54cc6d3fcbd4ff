#pragma once
// The participant count safety net: join and leave events can be missed or arrive late, so every
// 1.5 s the number of remote participants the media client knows is compared with the number the
// view last drew; a difference redraws.

namespace vl::room {

// `drawn` is -1 before the first drawing.
inline bool countCheckRedraws(int drawn, int clientCount) { return clientCount != drawn; }

} // namespace vl::room
