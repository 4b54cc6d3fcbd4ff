/*
 * Keeps a QAbstractListModel in step with a JSON array of rows. setRows keys each new row, takes
 * the steps planRows gives from the old keys to the new ones, and applies them as separate remove,
 * move and insert notifications. Once the rows are the same and in the same order, it reports the
 * rows whose contents changed as dataChanged runs. data and roleNames expose the whole row under
 * one role and each configured field under a role of its own.
 */
#include "app/api/cache/identity_list_model.h"

#include "app/api/cache/canonical_key.h"

#include <QHash>

namespace vl::api::cache {

IdentityListModel::IdentityListModel(QStringList roleFields, KeyOf keyOf, QObject* parent)
    : QAbstractListModel(parent), roleFields_(std::move(roleFields)), keyOf_(keyOf ? std::move(keyOf) : &defaultKey) {}

QString IdentityListModel::defaultKey(const QJsonObject& row) {
    const QJsonValue id = row.value(QLatin1String("id"));
    if (id.isString() || id.isDouble()) {
        // A numeric id goes through stableJson, so 42 with type "ClassSession" gives
        // "ClassSession:42", never "42.0".
        const QString text = id.isString() ? id.toString() : stableJson(id);
        const QJsonValue type = row.value(QLatin1String("__typename"));
        return type.isString() ? type.toString() + QLatin1Char(':') + text : text;
    }
    // A row with no string or numeric id is keyed by its whole content, so two equal rows without
    // an id start with the same key.
    return stableJson(row);
}

void IdentityListModel::setRows(const QJsonArray& rows) {
    QList<QJsonObject> next;
    QStringList keys;
    next.reserve(rows.size());
    keys.reserve(rows.size());
    for (const QJsonValue& value : rows) {
        // toObject turns a non-object into an empty object, which still gets a key and a row.
        next.append(value.toObject());
        keys.append(keyOf_(next.back()));
    }
    keys = uniqueKeys(keys);
    // Taken before any step runs, so countChanged fires only when the total count differs, not
    // when removes and inserts balance out.
    const int before = count();

    // Each step's indices are used as positions in rows_ and keys_ as the earlier steps left them.
    const std::vector<RowStep> steps = planRows(keys_, keys);
    for (const RowStep& step : steps) {
        switch (step.kind) {
        case RowStep::Kind::Remove:
            beginRemoveRows({}, step.first, step.last);
            rows_.remove(step.first, step.last - step.first + 1);
            keys_.remove(step.first, step.last - step.first + 1);
            endRemoveRows();
            break;
        case RowStep::Kind::Move:
            // Qt names the destination as the row it goes before, in the list before the move.
            beginMoveRows({}, step.first, step.first, {}, step.to > step.first ? step.to + 1 : step.to);
            rows_.move(step.first, step.to);
            keys_.move(step.first, step.to);
            endMoveRows();
            break;
        case RowStep::Kind::Insert:
            beginInsertRows({}, step.first, step.last);
            // Inserted rows take their contents and keys from the new list at the same index, so
            // every row before step.first must already be in its final place.
            for (int i = step.first; i <= step.last; ++i) {
                rows_.insert(i, next[i]);
                keys_.insert(i, keys[i]);
            }
            endInsertRows();
            break;
        }
    }

    // Same rows in the same order now; report the ones whose contents changed, in runs.
    int runStart = -1;
    // The loop runs one index past the end so that a run reaching the last row still gets closed:
    // if rows 2 and 3 of 4 changed, one dataChanged(2, 3) is emitted at i = 4.
    for (int i = 0; i <= count(); ++i) {
        // The new contents are copied in at the same time, so rows_ ends up equal to next.
        const bool differs = i < count() && rows_[i] != next[i];
        if (differs) {
            rows_[i] = next[i];
            if (runStart < 0) runStart = i;
        } else if (runStart >= 0) {
            emit dataChanged(index(runStart), index(i - 1));
            runStart = -1;
        }
    }
    if (count() != before) emit countChanged();
}

// A flat list: only the invisible root has children.
int IdentityListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

QVariant IdentityListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= count()) return {};
    const QJsonObject& row = rows_.at(index.row());
    // Field 0 is the first entry of roleFields_, at Qt::UserRole + 2; for example, Qt::UserRole +
    // 3 gives field 1.
    const int field = role - Qt::UserRole - 2;
    if (role == Qt::UserRole + 1) return row.toVariantMap();
    // Roles below the field roles, other than `row`, and roles past the last configured field give
    // an invalid QVariant.
    if (field < 0 || field >= roleFields_.size()) return {};
    return row.value(roleFields_.at(field)).toVariant();
}

QHash<int, QByteArray> IdentityListModel::roleNames() const {
    QHash<int, QByteArray> names{{Qt::UserRole + 1, "row"}};
    for (int i = 0; i < roleFields_.size(); ++i) names.insert(Qt::UserRole + 2 + i, roleFields_.at(i).toUtf8());
    return names;
}

} // namespace vl::api::cache
