#pragma once
// Close codes of the collaboration WebSocket (the code of a `Close` frame and of the socket close).
#include <QtGlobal>

namespace vl::board::proto {

namespace close_code {
inline constexpr int kNormal = 1000;          // the client closes with reason "bye" when it stops
inline constexpr int kProtoVersion = 1002;    // unknown proto_version
inline constexpr int kRateLimited = 1008;     // over 50 ops per second, or idle
inline constexpr int kServerOverload = 1013;  // send queue overflow or broken server stream
inline constexpr int kDead = 4000;            // the client's watchdog abandons a silent socket, reason "dead"
inline constexpr int kSessionRevoked = 4401;
inline constexpr int kForbidden = 4403;       // not allowed on this board (also a student's session watch)
inline constexpr int kNoSuchBoard = 4404;
inline constexpr int kShowcaseEnded = 4410;
inline constexpr int kTabHidden = 4411;       // the stage goes back to the board
inline constexpr int kNotGroupMember = 4412;  // the persistent queue is kept
} // namespace close_code

inline constexpr char kByeReason[] = "bye";
inline constexpr char kDeadReason[] = "dead";

enum class CloseReaction {
    Reconnect,      // connection loss: offline, retry
    StopAndReport,  // final: stop and report the code
    StopQuietly,    // final: stop without reconnecting; nothing to report
};

// Every code not in the table, 1000 from the server included, is a connection loss.
CloseReaction closeReaction(int code);

// A final code stops the connection for good (the persistent queue is kept).
bool isFinalCloseCode(int code);

} // namespace vl::board::proto
