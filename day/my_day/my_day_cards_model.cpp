/*
 * Keeps today's cards in an identity list whose rows are identified by their "key" field; setCards
 * packs the rows into a JSON array for setRows, and card() looks one up by key.
 */
#include "day/my_day/my_day_cards_model.h"

#include "day/my_day/card_row.h"

#include <QJsonArray>

namespace vl::day {

MyDayCardsModel::MyDayCardsModel(QObject* parent)
    : IdentityListModel(
          cardRowFields(), [](const QJsonObject& row) { return row.value(QLatin1String("key")).toString(); }, parent) {}

void MyDayCardsModel::setCards(const QList<QJsonObject>& rows) {
    QJsonArray array;
    for (const QJsonObject& row : rows) array.append(row);
    setRows(array);
}

std::optional<QJsonObject> MyDayCardsModel::card(const QString& key) const {
    // A linear scan; the first row with the key wins, and an unknown key gives nullopt.
    for (int i = 0; i < count(); ++i)
        if (rowAt(i).value(QLatin1String("key")).toString() == key) return rowAt(i);
    return std::nullopt;
}

} // namespace vl::day
