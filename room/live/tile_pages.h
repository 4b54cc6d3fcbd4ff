#pragma once
// How many participant tiles fit on one page of the class's video wall, and which tiles a page
// shows. Tiles keep a 16:9 shape and never shrink below a readable width; what does not fit goes
// to the next page. Pure.
#include <QStringList>

namespace vl::room {

inline constexpr int kTileMinWidth = 220;
inline constexpr int kTileGap = 8;

struct TileGrid {
    int columns = 1;
    int rows = 1;
    int perPage() const { return columns * rows; }
    bool operator==(const TileGrid&) const = default;
};

// The grid for a wall of `width` × `height` pixels (at least one tile).
TileGrid tileGridFor(int width, int height);

// Pages for `count` tiles (at least one page).
int pageCountFor(int count, int perPage);

// The page shown when the wall had `page` and now has `pages` (the last page when it shrank).
int clampPage(int page, int pages);

// The identities on `page`.
QStringList pageItems(const QStringList& identities, int page, int perPage);

} // namespace vl::room
