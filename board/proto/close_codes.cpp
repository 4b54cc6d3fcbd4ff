/*
 * Maps a close code to how the connection reacts: four codes stop and report, three stop quietly,
 * and every other int, kNormal and kRateLimited included, falls to the default arm and reconnects.
 */
#include "board/proto/close_codes.h"

namespace vl::board::proto {

CloseReaction closeReaction(int code) {
    switch (code) {
    case close_code::kProtoVersion:
    case close_code::kSessionRevoked:
    case close_code::kForbidden:
    case close_code::kNoSuchBoard:
        return CloseReaction::StopAndReport;
    case close_code::kShowcaseEnded:
    case close_code::kTabHidden:
    case close_code::kNotGroupMember:
        return CloseReaction::StopQuietly;
    default:
        return CloseReaction::Reconnect;
    }
}

bool isFinalCloseCode(int code) {
    return closeReaction(code) != CloseReaction::Reconnect;
}

} // namespace vl::board::proto
