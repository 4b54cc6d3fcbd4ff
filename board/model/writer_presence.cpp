/*
 * Records the time of each user's latest stroke frame in a map keyed by uid. A user counts as
 * writing until WRITING_TTL_MS pass without a frame, and the owner calls expire when nextExpiryMs
 * comes due.
 */
#include "board/model/writer_presence.h"

namespace vl::board {

bool WriterPresence::frame(const QString& uid, std::int64_t nowMs)
{
    const bool started = lastFrame_.find(uid) == lastFrame_.end();
    lastFrame_[uid] = nowMs;
    return started;
}

bool WriterPresence::expire(std::int64_t nowMs)
{
    bool changed = false;
    for (auto it = lastFrame_.begin(); it != lastFrame_.end();) {
        // A frame exactly TTL old is expired: a last frame at 0 is removed by expire(2000).
        if (nowMs - it->second >= WRITING_TTL_MS) {
            it = lastFrame_.erase(it);
            changed = true;
        } else {
            ++it;
        }
    }
    return changed;
}

std::optional<std::int64_t> WriterPresence::nextExpiryMs() const
{
    std::optional<std::int64_t> next;
    for (const auto& [uid, at] : lastFrame_) {
        // The earliest expiry is the smallest last-frame time plus the TTL; an empty map leaves
        // next unset.
        if (!next || at + WRITING_TTL_MS < *next)
            next = at + WRITING_TTL_MS;
    }
    return next;
}

QStringList WriterPresence::writing() const
{
    QStringList out;
    for (const auto& [uid, at] : lastFrame_)
        out.push_back(uid);
    return out;
}

} // namespace vl::board
