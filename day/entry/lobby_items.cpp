/*
 * Turns the lobby query's entries into LobbyItems and formats the lobby's texts from them and the
 * current time. A time that fails parseServerTime gives an empty text rather than a wrong one, and
 * a count of zero or less gives no pill text or action.
 */
#include "day/entry/lobby_items.h"

#include "common/school_time.h"
#include "text/text_table.h"

#include <QJsonObject>

namespace vl::day {

std::vector<LobbyItem> lobbyItems(const QJsonArray& lobby) {
    std::vector<LobbyItem> items;
    for (const QJsonValue& value : lobby) {
        // A value that is not an object becomes an empty object here, so it fails the status check
        // below and is skipped.
        const QJsonObject entry = value.toObject();
        if (entry.value(QStringLiteral("status")).toString() != QLatin1String("WAITING")) continue;
        LobbyItem item;
        item.id = entry.value(QStringLiteral("id")).toString();
        if (item.id.isEmpty()) continue;
        const QJsonObject account = entry.value(QStringLiteral("account")).toObject();
        item.accountId = account.value(QStringLiteral("id")).toString();
        item.fullName = account.value(QStringLiteral("fullName")).toString();
        item.requestedAt = entry.value(QStringLiteral("requestedAt")).toString();
        const QString reason = entry.value(QStringLiteral("reason")).toString();
        item.otherDevice = reason == QLatin1String("OTHER_DEVICE");
        const QJsonValue leftAt = entry.value(QStringLiteral("leftAt"));
        // leftAt is kept only for a LEFT_FOCUS entry with a string time; any other reason with a
        // time, or LEFT_FOCUS with null, leaves it unset.
        if (reason == QLatin1String("LEFT_FOCUS") && leftAt.isString()) item.leftAt = leftAt.toString();
        items.push_back(std::move(item));
    }
    return items;
}

QStringList lobbyIds(const std::vector<LobbyItem>& items) {
    QStringList ids;
    ids.reserve(qsizetype(items.size()));
    for (const LobbyItem& item : items) ids << item.id;
    return ids;
}

std::optional<qint64> minutesWaited(const QString& requestedAt, qint64 nowMs) {
    const std::optional<qint64> at = parseServerTime(requestedAt);
    if (!at) return std::nullopt;
    // Integer division truncates toward zero: 479000 ms gives 7, and a server time 30 seconds
    // ahead gives 0. One 90 seconds ahead gives -1, which the max raises to 0.
    return std::max<qint64>(0, (nowMs - *at) / kMsPerMinute);
}

QString waitedText(const TextTable& texts, const QString& requestedAt, qint64 nowMs) {
    const std::optional<qint64> minutes = minutesWaited(requestedAt, nowMs);
    if (!minutes) return {};
    if (*minutes == 0) return texts.t(QStringLiteral("justNow"));
    return texts.t(QStringLiteral("waited"), {{QStringLiteral("n"), *minutes}});
}

QString leftAppText(const TextTable& texts, const QString& leftAt) {
    const std::optional<qint64> at = parseServerTime(leftAt);
    if (!at) return {};
    return texts.t(QStringLiteral("lbLeftApp"), {{QStringLiteral("t"), clockText(*at)}});
}

QString lobbyPillText(const TextTable& texts, int waiting) {
    if (waiting <= 0) return {};
    return texts.t(QStringLiteral("lobbyPillN"), {{QStringLiteral("count"), waiting}});
}

QString lobbyPillAction(const TextTable& texts, int waiting) {
    if (waiting <= 0) return {};
    // Exactly one waiting student gets the single admit text; two or more get the admit-all text.
    return texts.t(waiting == 1 ? QStringLiteral("admit") : QStringLiteral("admitAll"));
}

} // namespace vl::day
