#pragma once
// The tiles of the class's video wall as a list model: one row per participant (the teacher's own
// first), changed row by row so views keep their delegates (and their video) across updates.
#include <QAbstractListModel>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <vector>

namespace vl::room {

struct Tile {
    QString identity;
    QString name;
    QString initials;
    bool isLocal = false;
    bool micOn = false;
    bool camOn = false;
    QString videoTrack;  // the camera track's handle; empty without video
    int bars = 0;        // 1–3, 0 when unknown
    bool audioOnly = false;  // the camera is on but its video is not received ("Chỉ còn tiếng")
    bool speaking = false;
    bool onPage = false;     // on the page shown
    bool operator==(const Tile&) const = default;
};

class TileListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the class's media.")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        IdentityRole = Qt::UserRole + 1,
        NameRole,
        InitialsRole,
        IsLocalRole,
        MicOnRole,
        CamOnRole,
        VideoTrackRole,
        BarsRole,
        AudioOnlyRole,
        SpeakingRole,
        OnPageRole,
    };
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(tiles_.size()); }
    const std::vector<Tile>& tiles() const { return tiles_; }
    // Brings the rows to `tiles`: removed and inserted rows, changed rows; a different order of the
    // rows that stay resets the model.
    void setTiles(std::vector<Tile> tiles);

signals:
    void countChanged();

private:
    std::vector<Tile> tiles_;
};

} // namespace vl::room
