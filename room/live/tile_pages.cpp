/*
 * Integer arithmetic for the wall's grid, its page count, the clamped page and each page's
 * identities; grid and page count never fall below one.
 */
#include "room/live/tile_pages.h"

#include <algorithm>

namespace vl::room {

TileGrid tileGridFor(int width, int height) {
    const int tileHeight = kTileMinWidth * 9 / 16;
    TileGrid grid;
    // Adding one gap to the width counts n tiles as n widths plus n−1 gaps: (448 + 8) / (220 + 8)
    // = 2 columns.
    grid.columns = std::max(1, (width + kTileGap) / (kTileMinWidth + kTileGap));
    grid.rows = std::max(1, (height + kTileGap) / (tileHeight + kTileGap));
    return grid;
}

int pageCountFor(int count, int perPage) {
    if (perPage <= 0) return 1;
    return std::max(1, (count + perPage - 1) / perPage);
}

int clampPage(int page, int pages) { return std::clamp(page, 0, std::max(0, pages - 1)); }

QStringList pageItems(const QStringList& identities, int page, int perPage) {
    if (perPage <= 0 || page < 0) return {};
    return identities.mid(qsizetype(page) * perPage, perPage);
}

} // namespace vl::room
