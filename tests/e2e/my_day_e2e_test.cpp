// My Day as a teacher meets it against the demo school: the schedule's read cadence, entering a
// class over a failing network, the bodies of accounts without lessons, and a failed first read.
//
// The demo school's day for huong.nguyen, relative to the minute the server started (L): 3B at
// L−160 (ended), 3A at L−20 (room open), 4A at L+40 (room opens at L+25, closes at L+90), 5A at
// L+150 as assistant (room opens at L+135). Lessons last 40 minutes.
#include "tests/support/client_process.h"
#include "tests/support/dev_server_control.h"
#include "tests/support/dev_server_process.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <gtest/gtest.h>
#include <string_view>
#include <vector>

namespace {

constexpr qint64 kMinuteMs = 60'000;
// The card key of a school lesson is its subject id.
const QString kOpenCard = QStringLiteral("mon-3a-tv");

class MyDayE2E : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start()) << server.errorString().toStdString();
        ASSERT_TRUE(client.start(server.graphqlUrl(), server.rtUrl()));
    }
    vl::automation::Client& a() { return client.automation(); }
    bool visible(const QString& name) { return a().read(name).value("visible").toBool(); }
    bool type(const QString& name, const QString& text) {
        return a().request({{"cmd", "type"}, {"objectName", name}, {"text", text}}).value("ok").toBool();
    }
    QString path() { return a().request({{"cmd", "route"}}).value("path").toString(); }

    void signIn(const QString& username, const QString& password) {
        ASSERT_TRUE(a().waitVisible("signIn.step1"));
        ASSERT_TRUE(type("signIn.code", "demo"));
        ASSERT_TRUE(a().waitVisible("signIn.schoolCard"));
        // The boot cover takes the pointer until it has left.
        ASSERT_TRUE(a().waitHidden("bootCover"));
        ASSERT_TRUE(a().click("signIn.next").value("ok").toBool());
        ASSERT_TRUE(a().waitVisible("signIn.step2"));
        ASSERT_TRUE(type("signIn.username", username));
        ASSERT_TRUE(type("signIn.password", password));
        ASSERT_TRUE(a().click("signIn.submit").value("ok").toBool());
        ASSERT_TRUE(a().waitPath("/", 15000)) << path().toStdString();
    }

    // The logged requests of `operation` after log entry `afterId`, oldest first.
    std::vector<QJsonObject> requestsOf(const QString& operation, quint64 afterId = 0) {
        std::vector<QJsonObject> out;
        for (const QJsonValue& entry : control.log(afterId))
            if (entry.toObject().value("operationName").toString() == operation) out.push_back(entry.toObject());
        return out;
    }
    // Waits until at least `count` requests of `operation` followed log entry `afterId`.
    std::vector<QJsonObject> waitForRequests(const QString& operation, quint64 afterId, std::size_t count,
                                             int timeoutMs) {
        QDeadlineTimer deadline(timeoutMs);
        auto found = requestsOf(operation, afterId);
        while (found.size() < count && !deadline.hasExpired()) {
            a().settle(250);
            found = requestsOf(operation, afterId);
        }
        return found;
    }
    // The id of the newest log entry (0 when the log is empty).
    quint64 lastLogId() {
        const QJsonArray entries = control.log();
        return entries.isEmpty() ? 0 : quint64(entries.last().toObject().value("id").toDouble());
    }
    static QString requestIdOf(const QJsonObject& entry) {
        for (const QJsonValue& header : entry.value("headers").toArray())
            if (header.toArray().at(0).toString().compare("X-Request-ID", Qt::CaseInsensitive) == 0)
                return header.toArray().at(1).toString();
        return {};
    }
    static qint64 gapMs(const QJsonObject& earlier, const QJsonObject& later) {
        return qint64(later.value("at").toDouble() - earlier.value("at").toDouble());
    }

    vl::testing::DevServerProcess server;
    vl::testing::DevServerControl control{server};
    vl::testing::ClientProcess client;
};

} // namespace

// The read cadence itself (10 s while a room is open, 60 s on a quiet day, timed from each answer)
// is proven with the fake clock in MyDayControllerTest; here one live gap on real time, and the
// answer after the school's clock moved on closes the room on the card.
TEST_F(MyDayE2E, AnOpenRoomIsReadAgainAfterTenSecondsAndTheNextAnswerClosesIt) {
    ASSERT_TRUE(a().waitVisible("signIn.screen"));
    signIn("huong.nguyen", "Bangxanh2025");
    ASSERT_TRUE(a().waitVisible("myDay.card." + kOpenCard, 15000));
    ASSERT_TRUE(a().waitVisible("myDay.enter." + kOpenCard));

    // While the 3A room is open the schedule comes back ten seconds after the last answer.
    const std::size_t seen = requestsOf("ClassroomMyDay").size();
    ASSERT_GE(seen, 1u);
    const auto live = waitForRequests("ClassroomMyDay", 0, seen + 1, 20'000);
    ASSERT_GE(live.size(), seen + 1);
    const qint64 liveGap = gapMs(live[seen - 1], live[seen]);
    EXPECT_GE(liveGap, 9'000);
    EXPECT_LE(liveGap, 14'000);

    // L+100: the rooms of 3A and 4A have closed, 5A's opens at L+135. The next read, still on the
    // live cadence, brings the closed room.
    ASSERT_TRUE(control.shiftClock(100 * kMinuteMs));
    const quint64 shifted = lastLogId();
    const auto quiet = waitForRequests("ClassroomMyDay", shifted, 1, 20'000);
    ASSERT_GE(quiet.size(), 1u);
    EXPECT_TRUE(a().waitVisible("myDay.review." + kOpenCard, 5000));
    EXPECT_FALSE(a().read("myDay.enter." + kOpenCard).value("visible").toBool());
}

TEST_F(MyDayE2E, ADroppedRoomEntryShowsTheCardsFailureAndADoublePressSendsOneRead) {
    ASSERT_TRUE(a().waitVisible("signIn.screen"));
    signIn("huong.nguyen", "Bangxanh2025");
    const QString enter = "myDay.enter." + kOpenCard;
    ASSERT_TRUE(a().waitVisible(enter, 15000));
    EXPECT_FALSE(visible("myDay.failure." + kOpenCard));

    // Every connection that carries the room entry is cut after a while, so the second press lands
    // while the first read is out. (The network stack may send a request again on a fresh
    // connection when a reused one is cut; that copy carries the same request id.)
    ASSERT_TRUE(control.setFault({{"operation", "ClassroomRoomEntry"}, {"delayMs", 1500}, {"drop", true}}));
    ASSERT_TRUE(a().click(enter).value("ok").toBool());
    a().click(enter);
    EXPECT_TRUE(a().read(enter).value("busy").toBool());
    ASSERT_TRUE(a().waitVisible("myDay.failure." + kOpenCard, 15000)) << path().toStdString();
    const QJsonObject failure = a().read("myDay.failure." + kOpenCard);
    EXPECT_EQ(failure.value("title").toString(), QString::fromUtf8("Chưa vào được lớp"));
    EXPECT_EQ(failure.value("text").toString(), QString::fromUtf8("Kiểm tra mạng rồi bấm Kiểm tra và vào lớp lại."));
    EXPECT_EQ(path(), QStringLiteral("/"));
    EXPECT_TRUE(a().read(enter).value("enabled").toBool());
    // One read for the two presses.
    const auto entries = requestsOf("ClassroomRoomEntry");
    ASSERT_FALSE(entries.empty());
    for (const QJsonObject& entry : entries) {
        EXPECT_EQ(requestIdOf(entry), requestIdOf(entries.front()));
        EXPECT_TRUE(entry.value("dropped").toBool());
    }
    EXPECT_FALSE(requestIdOf(entries.front()).isEmpty());
    ASSERT_TRUE(control.clearFaults());

    // The card can be pressed again, and this time the room check opens.
    ASSERT_TRUE(a().click(enter).value("ok").toBool());
    ASSERT_TRUE(a().waitPath("/lop/" + kOpenCard + "/kiem-tra", 15000)) << path().toStdString();
    const auto after = requestsOf("ClassroomRoomEntry", quint64(entries.back().value("id").toDouble()));
    ASSERT_EQ(after.size(), 1u);
    EXPECT_NE(requestIdOf(after.front()), requestIdOf(entries.front()));
}

TEST_F(MyDayE2E, AFailedFirstReadShowsTheErrorAndThuLaiBringsTheCards) {
    ASSERT_TRUE(control.failWithStatus("ClassroomMyDay", 500));
    ASSERT_TRUE(a().waitVisible("signIn.screen"));
    signIn("huong.nguyen", "Bangxanh2025");
    ASSERT_TRUE(a().waitVisible("myDay.error", 15000));
    EXPECT_EQ(a().read("myDay.error").value("title").toString(), QString::fromUtf8("Chưa tải được lịch học"));
    EXPECT_FALSE(visible("myDay.cards"));

    ASSERT_TRUE(control.clearFaults());
    ASSERT_TRUE(a().click("myDay.retry").value("ok").toBool());
    ASSERT_TRUE(a().waitVisible("myDay.card." + kOpenCard, 15000));
    EXPECT_FALSE(visible("myDay.error"));
}

namespace {

struct QuietAccount {
    const char* username;
    const char* password;
    const char* body;   // the object name of the screen's body
    const char* title;  // its title
};

class MyDayQuietAccountE2E : public MyDayE2E, public ::testing::WithParamInterface<QuietAccount> {};

} // namespace

TEST_P(MyDayQuietAccountE2E, ShowsItsOwnBodyInsteadOfCards) {
    const QuietAccount& account = GetParam();
    ASSERT_TRUE(a().waitVisible("signIn.screen"));
    signIn(QString::fromUtf8(account.username), QString::fromUtf8(account.password));
    ASSERT_TRUE(a().waitVisible(QString::fromUtf8(account.body), 15000));
    EXPECT_EQ(a().read(QString::fromUtf8(account.body)).value("title").toString(), QString::fromUtf8(account.title));
    EXPECT_FALSE(visible("myDay.cards"));
}

INSTANTIATE_TEST_SUITE_P(
    Accounts, MyDayQuietAccountE2E,
    ::testing::Values(QuietAccount{"nga.trinh", "Butmuc-2468", "myDay.empty", "Hôm nay không có buổi học"},
                      QuietAccount{"tam.vu", "Cucgom-1357", "myDay.notEnrolled", "Bạn chưa được xếp vào lớp nào"}),
    [](const ::testing::TestParamInfo<QuietAccount>& info) {
        return info.param.body == std::string_view("myDay.empty") ? std::string("NoLessonToday")
                                                                   : std::string("NotEnrolled");
    });
