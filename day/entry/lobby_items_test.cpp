/*
 * Checks the lobby's pure helpers: which raw entries become items and with which fields, the
 * waited text at minute edges and for a server clock ahead of ours, and the pill and quit texts.
 */
#include "day/entry/lobby_items.h"

#include "common/school_time.h"
#include "text/tables.h"

#include <QJsonObject>
#include <gtest/gtest.h>

namespace vl::day {
namespace {

QJsonObject entry(const QString& id, const QString& status, const QString& reason = QStringLiteral("FIRST"),
                  const QJsonValue& leftAt = QJsonValue::Null) {
    return {{"id", id},
            {"__typename", "LobbyEntry"},
            {"account", QJsonObject{{"id", "acc-" + id}, {"fullName", "Em " + id}}},
            {"deviceLabel", QJsonValue::Null},
            {"reason", reason},
            {"status", status},
            {"requestedAt", "2026-09-28T12:00:00Z"},
            {"leftAt", leftAt}};
}

TEST(LobbyItems, OnlyWaitingEntriesWithAnIdAreItems) {
    QJsonObject noId = entry("x", "WAITING");
    noId.remove("id");
    // Of the eight values only a, d, e and f survive: b and c are not waiting, the copy of x lost
    // its id, and the string is not an object.
    const std::vector<LobbyItem> items =
        lobbyItems({entry("a", "WAITING"), entry("b", "ADMITTED"), entry("c", "LEFT"), noId, entry("d", "WAITING", "OTHER_DEVICE"),
                    entry("e", "WAITING", "LEFT_FOCUS", "2026-09-28T11:58:00Z"), entry("f", "WAITING", "FIRST", "2026-09-28T11:58:00Z"),
                    QJsonValue("garbage")});
    ASSERT_EQ(lobbyIds(items), (QStringList{"a", "d", "e", "f"}));
    EXPECT_EQ(items[0].fullName, "Em a");
    EXPECT_EQ(items[0].accountId, "acc-a");
    EXPECT_FALSE(items[0].otherDevice);
    EXPECT_TRUE(items[1].otherDevice);
    EXPECT_EQ(items[2].leftAt, QString("2026-09-28T11:58:00Z"));
    EXPECT_FALSE(items[3].leftAt.has_value()) << "a quit time counts only for a student who left the focused screen";
}

TEST(LobbyItems, WaitedTexts) {
    const TextTable& t = appTable();
    // Each case sets now as an offset from the request, and the text depends only on the whole
    // minutes between the two.
    const qint64 requested = *parseServerTime("2026-09-28T12:00:00Z");
    const struct {
        qint64 afterMs;
        const char* text;
    } cases[] = {
        {0, "vừa vào"},
        {59'999, "vừa vào"},
        {60'000, "chờ 1 phút"},
        {7 * 60'000 + 59'000, "chờ 7 phút"},
        {-30'000, "vừa vào"},  // a server clock ahead of ours never shows a negative wait
    };
    for (const auto& c : cases)
        EXPECT_EQ(waitedText(t, "2026-09-28T12:00:00Z", requested + c.afterMs), QString::fromUtf8(c.text)) << c.afterMs;
    EXPECT_EQ(waitedText(t, "not a time", requested), "");
}

TEST(LobbyItems, PillAndQuitTexts) {
    const TextTable& t = appTable();
    EXPECT_EQ(lobbyPillText(t, 0), "");
    EXPECT_EQ(lobbyPillText(t, 1), QString::fromUtf8("1 em đang chờ"));
    EXPECT_EQ(lobbyPillText(t, 3), QString::fromUtf8("3 em đang chờ"));
    EXPECT_EQ(lobbyPillAction(t, 0), "");
    EXPECT_EQ(lobbyPillAction(t, 1), QString::fromUtf8("Cho vào"));
    EXPECT_EQ(lobbyPillAction(t, 2), QString::fromUtf8("Cho vào tất cả"));
    // School time (UTC+7).
    EXPECT_EQ(leftAppText(t, "2026-09-28T12:05:00Z"), QString::fromUtf8("Rời màn lớp học lúc 19:05"));
    // An empty time does not parse, so no quit text is shown.
    EXPECT_EQ(leftAppText(t, ""), "");
}

} // namespace
} // namespace vl::day
