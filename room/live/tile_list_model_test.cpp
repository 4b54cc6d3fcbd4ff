/*
 * Tests that setTiles turns a new tile list into row removals, insertions and data changes while
 * keeping the rows in place, and falls back to a model reset only when the rows that stay change
 * order.
 */
#include "room/live/tile_list_model.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace vl::room {
namespace {

// Sets only identity, name and speaking, so two calls with the same ids and speaker give tiles
// equal under Tile's defaulted ==.
std::vector<Tile> tiles(const QStringList& ids, const QString& speaking = {}) {
    std::vector<Tile> out;
    for (const QString& id : ids) out.push_back(Tile{.identity = id, .name = "Em " + id, .speaking = id == speaking});
    return out;
}

QStringList identities(const TileListModel& m) {
    QStringList out;
    for (const Tile& t : m.tiles()) out << t.identity;
    return out;
}

// Views keep their delegates (and a tile's video) when people come, go or change.
TEST(TileListModel, RowsChangeInPlaceAndOnlyAReorderResets) {
    TileListModel m;
    QSignalSpy resets(&m, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&m, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&m, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);

    m.setTiles(tiles({"me", "a", "b"}));
    EXPECT_EQ(identities(m), (QStringList{"me", "a", "b"}));
    m.setTiles(tiles({"me", "b", "c"}, "b"));  // a leaves, b speaks, c joins
    EXPECT_EQ(identities(m), (QStringList{"me", "b", "c"}));
    EXPECT_TRUE(m.tiles()[1].speaking);
    EXPECT_EQ(removed.count(), 1);
    // Counts signals over both calls, which the test expects one per inserted row: me, a and b,
    // then c.
    EXPECT_EQ(inserted.count(), 4);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(resets.count(), 0);

    m.setTiles(tiles({"me", "b", "c"}, "b"));
    EXPECT_EQ(changed.count(), 1) << "nothing changed, nothing said";

    // Same identities in another order, with b and c swapped, which the model handles only by a
    // reset.
    m.setTiles(tiles({"me", "c", "b"}));
    EXPECT_EQ(identities(m), (QStringList{"me", "c", "b"}));
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(m.data(m.index(1), TileListModel::NameRole).toString(), "Em c");
}

} // namespace
} // namespace vl::room
