/*
 * Keeps the tile list as a list model and updates it in place where possible. setTiles first
 * removes rows whose identity is gone; if the remaining rows keep their relative order it inserts
 * the new rows and updates changed ones, otherwise it resets the whole model. Each role maps onto
 * one Tile field, and countChanged is emitted only when the row count differs.
 */
#include "room/live/tile_list_model.h"

#include <QSet>

namespace vl::room {

int TileListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(tiles_.size()); }

QVariant TileListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= int(tiles_.size())) return {};
    const Tile& t = tiles_[size_t(index.row())];
    switch (role) {
    case IdentityRole: return t.identity;
    case NameRole: return t.name;
    case InitialsRole: return t.initials;
    case IsLocalRole: return t.isLocal;
    case MicOnRole: return t.micOn;
    case CamOnRole: return t.camOn;
    case VideoTrackRole: return t.videoTrack;
    case BarsRole: return t.bars;
    case AudioOnlyRole: return t.audioOnly;
    case SpeakingRole: return t.speaking;
    case OnPageRole: return t.onPage;
    default: return {};
    }
}

QHash<int, QByteArray> TileListModel::roleNames() const {
    return {{IdentityRole, "identity"}, {NameRole, "name"},         {InitialsRole, "initials"},
            {IsLocalRole, "isLocal"},   {MicOnRole, "micOn"},       {CamOnRole, "camOn"},
            {VideoTrackRole, "videoTrack"}, {BarsRole, "bars"},     {AudioOnlyRole, "audioOnly"},
            {SpeakingRole, "speaking"}, {OnPageRole, "onPage"}};
}

void TileListModel::setTiles(std::vector<Tile> tiles) {
    const int before = count();
    QSet<QString> wanted;
    for (const Tile& t : tiles) wanted.insert(t.identity);
    // Rows that leave, from the bottom up.
    for (int row = int(tiles_.size()) - 1; row >= 0; --row) {
        if (wanted.contains(tiles_[size_t(row)].identity)) continue;
        beginRemoveRows({}, row, row);
        tiles_.erase(tiles_.begin() + row);
        endRemoveRows();
    }
    // The rows that stay must keep their order; otherwise start again.
    QSet<QString> present;
    for (const Tile& t : tiles_) present.insert(t.identity);
    std::vector<QString> staying;
    for (const Tile& t : tiles)
        if (present.contains(t.identity)) staying.push_back(t.identity);
    // Old a, b, c and new c, a: b goes, the stayers c, a do not match a, c, so the model is reset.
    bool sameOrder = staying.size() == tiles_.size();
    for (size_t i = 0; sameOrder && i < staying.size(); ++i) sameOrder = staying[i] == tiles_[i].identity;
    if (!sameOrder) {
        beginResetModel();
        tiles_ = std::move(tiles);
        endResetModel();
        if (count() != before) emit countChanged();
        return;
    }
    // New rows at their places, then changed rows.
    for (size_t row = 0; row < tiles.size(); ++row) {
        if (row < tiles_.size() && tiles_[row].identity == tiles[row].identity) {
            // Unchanged rows emit nothing.
            if (!(tiles_[row] == tiles[row])) {
                tiles_[row] = tiles[row];
                emit dataChanged(index(int(row)), index(int(row)));
            }
            continue;
        }
        beginInsertRows({}, int(row), int(row));
        tiles_.insert(tiles_.begin() + qsizetype(row), tiles[row]);
        endInsertRows();
    }
    if (count() != before) emit countChanged();
}

} // namespace vl::room
