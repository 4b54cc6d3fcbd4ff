#pragma once
// Today's class cards for the list view, keyed by card key. Each poll brings the rows to the new
// list with row changes (insert, remove, move, changed), never a reset, so the cards keep their
// delegates, focus and scroll position while the schedule refreshes. Roles are the fields of
// cardRow() (plus `row`, the whole row).
#include "app/api/cache/identity_list_model.h"

#include <QList>

namespace vl::day {

class MyDayCardsModel : public api::cache::IdentityListModel {
    Q_OBJECT
public:
    explicit MyDayCardsModel(QObject* parent = nullptr);

    // Rows from cardRow(), in display order.
    void setCards(const QList<QJsonObject>& rows);
    // The row of a key, or nothing.
    std::optional<QJsonObject> card(const QString& key) const;
};

} // namespace vl::day
