#pragma once
// One loaded page: its objects, soft locks, view and background.
#include "board/model/background.h"
#include "board/model/object.h"

#include <QString>
#include <cstdint>
#include <map>
#include <optional>

namespace vl::board {

// A soft text lock older than this counts as released.
inline constexpr std::int64_t TEXT_LOCK_TTL_MS = 60'000;

// Class view of a page in wire form: x, y in tenths, zoom per mille.
struct PageView {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t zoom = 1000;
    friend bool operator==(const PageView&, const PageView&) = default;
};

struct PageState {
    std::map<QString, BObject> objects;
    // Text box id → uid holding a soft lock, and when the lock was applied here.
    std::map<QString, QString> locks;
    std::map<QString, std::int64_t> lockAt;
    std::uint64_t seq = 0;
    // Key of the locked background image of an assigned or material page.
    QString bg;
    // Absent = fit the page.
    std::optional<PageView> view;
    Background background = Background::Plain;

    friend bool operator==(const PageState&, const PageState&) = default;
};

// The uid holding a live soft lock on `id` at `nowMs`, if any.
std::optional<QString> lockHolder(const PageState& page, const QString& id, std::int64_t nowMs);

} // namespace vl::board
