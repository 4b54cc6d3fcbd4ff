#pragma once
// The waiting students of a class session's lobby as the teacher sees them, and the texts of the
// lobby pill and its pop-up. Pure functions over the lobby's answer and the time.
#include <QJsonArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace vl {
class TextTable;
}

namespace vl::day {

struct LobbyItem {
    QString id;           // the lobby entry, the id sent when letting the student in
    QString accountId;
    QString fullName;
    QString requestedAt;  // ISO-8601, as the server sent it
    bool otherDevice = false;        // asks to come in from another device
    std::optional<QString> leftAt;   // quit the focused class screen at (only for that reason)
    bool operator==(const LobbyItem&) const = default;
};

// The entries still waiting, in the server's order. Entries without an id are skipped: they could
// not be let in.
std::vector<LobbyItem> lobbyItems(const QJsonArray& lobby);

QStringList lobbyIds(const std::vector<LobbyItem>& items);

// Whole minutes waited since `requestedAt`, rounded down, never below 0; none when the time does
// not read.
std::optional<qint64> minutesWaited(const QString& requestedAt, qint64 nowMs);

// "chờ 3 phút", "vừa vào" at 0 minutes; empty when the time does not read.
QString waitedText(const TextTable& texts, const QString& requestedAt, qint64 nowMs);
// "Rời màn lớp học lúc 19:05" (school time); empty when the time does not read.
QString leftAppText(const TextTable& texts, const QString& leftAt);
// "2 em đang chờ"; empty when nobody waits.
QString lobbyPillText(const TextTable& texts, int waiting);
// "Cho vào" for one student, "Cho vào tất cả" for several; empty when nobody waits.
QString lobbyPillAction(const TextTable& texts, int waiting);

} // namespace vl::day
