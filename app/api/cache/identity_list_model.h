#pragma once
// A list model over the rows of a list in a query result, updated by identity: rows that left
// are removed, new ones inserted, reordered ones moved, changed ones reported as changed. It
// never resets, so views keep their delegates, selection and scroll position.
#include "app/api/cache/row_diff.h"

#include <QAbstractListModel>
#include <QJsonArray>
#include <QJsonObject>
#include <functional>

namespace vl::api::cache {

class IdentityListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    using KeyOf = std::function<QString(const QJsonObject& row)>;

    // Role `row` (Qt::UserRole + 1) is the whole object; the named fields follow from Qt::UserRole + 2.
    explicit IdentityListModel(QStringList roleFields, KeyOf keyOf = {}, QObject* parent = nullptr);

    // A row's identity: "<__typename>:<id>", else "<id>", else its stable JSON (rows without
    // identity are equal only when their contents are).
    static QString defaultKey(const QJsonObject& row);

    // Brings the rows to `rows` with row changes (non-objects count as empty objects).
    void setRows(const QJsonArray& rows);
    int count() const { return int(rows_.size()); }
    const QJsonObject& rowAt(int row) const { return rows_.at(row); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    QStringList roleFields_;
    KeyOf keyOf_;
    QList<QJsonObject> rows_;
    QStringList keys_;
};

} // namespace vl::api::cache
