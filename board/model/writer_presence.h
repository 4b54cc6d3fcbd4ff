#pragma once
// Who is writing right now, from the live stroke frames of each user.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <optional>

namespace vl::board {

inline constexpr std::int64_t WRITING_TTL_MS = 2'000;

// The list changes only when someone starts or stops; the owner arms one timer for nextExpiryMs().
class WriterPresence {
public:
    // A live stroke frame from `uid`; true when he started writing.
    bool frame(const QString& uid, std::int64_t nowMs);
    // Drops users whose last frame is 2,000 ms old or more; true when the list changed.
    bool expire(std::int64_t nowMs);
    // When the earliest writer stops, if anyone writes.
    std::optional<std::int64_t> nextExpiryMs() const;
    // Writing users, sorted.
    QStringList writing() const;

private:
    std::map<QString, std::int64_t> lastFrame_;
};

} // namespace vl::board
