/*
 * Checks the join rules against the application's real text table, so each expectation is the
 * exact Vietnamese text shown to the user. Times come from the `at` helper and from the ISO texts
 * that `iso` builds. Most tests are tables of cases: a token's role and redemption, refusal
 * classification, how malformed targets are dropped, failure texts, the early-link count-down,
 * session times in the school zone, destinations, end-screen wording, and `joinClassSession`
 * outcomes.
 */
#include "day/join/join_rules.h"

#include "app/api/answer.h"
#include "app/api/api_error.h"
#include "day/day_test_lessons.h"
#include "text/tables.h"
#include "text/text_table.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace vl::day {
namespace {
using testing::at;

// A UTC ISO text with milliseconds, the form the server's times take when fed to parseServerTime.
QString iso(qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs); }

// An error that reached the server with HTTP 200 and a single GraphQL error. The given extensions
// carry whatever reason, code, target or validFrom a case needs.
api::ApiError refusal(const QJsonObject& extensions) {
    api::ApiError e;
    e.reachedServer = true;
    e.httpStatus = 200;
    e.errors.append(api::GraphqlError{QStringLiteral("refused"), extensions});
    return e;
}

// A target that passes refusalTarget: a non-empty subject name, three parseable times, and an
// empty channel name that reads as none.
QJsonObject targetJson() {
    return {{"subjectName", "Tiếng Anh"}, {"className", "3A"}, {"role", "TEACHER"},
            {"startsAt", iso(at(19, 0))}, {"endsAt", iso(at(19, 40))}, {"opensAt", iso(at(18, 45))},
            {"channelName", ""}};
}

TEST(JoinRules, TokenRoleAndWhetherItIsRedeemed) {
    struct Case { const char* token; std::optional<JoinRole> role; bool redeems; };
    // The expected roles follow the first character alone. Redemption also depends on the shape:
    // "tShort" is too short and a space is refused, whatever the role.
    const Case cases[] = {
        {"tAbCdEfGhIjKlMnOpQrStUvWxYz0123456789_-abcd", JoinRole::Teacher, true},
        {"aAbCdEfGhIjKlMnOp", JoinRole::Assistant, true},
        {"sAbCdEfGhIjKlMnOp", JoinRole::Student, false},  // a student's link is not for this application
        {"xAbCdEfGhIjKlMnOp", std::nullopt, true},         // no role, no guessing; the server decides
        {"tShort", JoinRole::Teacher, false},              // fewer than 16 characters
        {"tAbCdEfGhIjKlMn p", JoinRole::Teacher, false},   // a space
        {"", std::nullopt, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(joinRoleOfToken(QString::fromLatin1(c.token)), c.role) << c.token;
        EXPECT_EQ(redeemsToken(QString::fromLatin1(c.token)), c.redeems) << c.token;
    }
    // One "t" plus 128 "a" makes 129 characters, which the shape check rejects.
    EXPECT_FALSE(redeemsToken(QStringLiteral("t") + QString(128, u'a'))) << "129 characters";
}

TEST(JoinRules, RefusalsBecomeFailures) {
    struct Case { const char* name; api::ApiError error; JoinFailure failure; bool target; };
    // A default ApiError{} is expected to be a network failure. An error with no GraphQL errors
    // and status 502 falls to Server with no target.
    const Case cases[] = {
        {"network", api::ApiError{}, JoinFailure::Network, false},
        {"reason wins", refusal({{"reason", "LINK_EXPIRED"}, {"code", "FORBIDDEN"}, {"target", targetJson()}}), JoinFailure::LinkExpired, true},
        {"not yet", refusal({{"reason", "LINK_NOT_YET_VALID"}, {"target", targetJson()}}), JoinFailure::LinkNotYetValid, true},
        {"revoked", refusal({{"reason", "LINK_REVOKED"}}), JoinFailure::LinkRevoked, false},
        {"locked", refusal({{"reason", "ACCOUNT_LOCKED"}}), JoinFailure::AccountLocked, false},
        {"rate reason", refusal({{"reason", "RATE_LIMITED"}}), JoinFailure::RateLimited, false},
        {"rate code", refusal({{"code", "RATE_LIMITED"}}), JoinFailure::RateLimited, false},
        {"unknown token reveals nothing", refusal({{"code", "NOT_FOUND"}, {"target", targetJson()}}), JoinFailure::LinkInvalid, false},
        {"invalid never has a target", refusal({{"reason", "LINK_INVALID"}, {"target", targetJson()}}), JoinFailure::LinkInvalid, false},
        {"unknown reason", refusal({{"reason", "SOMETHING_NEW"}, {"target", targetJson()}}), JoinFailure::Server, true},
        {"no GraphQL errors", [] { api::ApiError e; e.reachedServer = true; e.httpStatus = 502; return e; }(), JoinFailure::Server, false},
    };
    for (const Case& c : cases) {
        const JoinRefusal r = joinRefusal(c.error);
        EXPECT_EQ(r.failure, c.failure) << c.name;
        EXPECT_EQ(r.target.has_value(), c.target) << c.name;
    }
    // validFrom comes back exactly as the text sent. The target's role TEACHER is read, and an
    // empty channel name becomes none.
    const JoinRefusal early = joinRefusal(refusal({{"reason", "LINK_NOT_YET_VALID"}, {"validFrom", iso(at(18, 0))}, {"target", targetJson()}}));
    EXPECT_EQ(early.validFrom, iso(at(18, 0)));
    EXPECT_EQ(early.target->role, JoinRole::Teacher);
    EXPECT_FALSE(early.target->channelName) << "an empty channel name is none";
}

TEST(JoinRules, MalformedRefusalTargetsAreDropped) {
    // Each check replaces one field of the valid target, so a single bad field is what drops it.
    const auto with = [](const char* key, const QJsonValue& v) { QJsonObject t = targetJson(); t.insert(QLatin1String(key), v); return t; };
    EXPECT_TRUE(refusalTarget(targetJson()));
    EXPECT_FALSE(refusalTarget(with("subjectName", "")));
    EXPECT_FALSE(refusalTarget(with("subjectName", 5)));
    EXPECT_FALSE(refusalTarget(with("startsAt", "soon")));
    EXPECT_FALSE(refusalTarget(with("endsAt", QJsonValue::Null)));
    EXPECT_FALSE(refusalTarget(with("opensAt", "2026-09-28")));
    // An unknown role does not drop the target; it reads as Student.
    EXPECT_EQ(refusalTarget(with("role", "PRINCIPAL"))->role, JoinRole::Student);
}

TEST(JoinRules, EveryFailureHasItsTextsToneAndRetry) {
    const TextTable& t = appTable();
    struct Case { JoinFailure failure; Tone tone; const char* title; const char* text; bool retry; };
    const Case cases[] = {
        {JoinFailure::LinkInvalid, Tone::Danger, "Liên kết không đúng hoặc đã hết hạn", "Kiểm tra lại liên kết, hoặc xin liên kết mới từ nhà trường.", false},
        {JoinFailure::LinkExpired, Tone::Info, "Buổi học đã kết thúc", "Liên kết này không còn dùng để vào lớp được nữa.", false},
        {JoinFailure::LinkRevoked, Tone::Info, "Buổi học đã bị huỷ", "Liên hệ nhà trường để biết lịch học mới.", false},
        {JoinFailure::AccountLocked, Tone::Warning, "Tài khoản đang tạm khoá. Nhờ nhà trường hỗ trợ để mở lại.", "", false},
        {JoinFailure::RateLimited, Tone::Danger, "Đã thử quá nhiều lần", "Chờ một phút rồi thử lại.", true},
        {JoinFailure::Network, Tone::Danger, "Chưa kết nối được", "Kiểm tra mạng rồi thử lại.", true},
        {JoinFailure::Server, Tone::Danger, "Hệ thống đang gặp sự cố", "Thử lại sau ít phút.", true},
        {JoinFailure::LinkNotYetValid, Tone::Info, "Mở lại liên kết này lúc đó nhé.", "", false},  // no opening time
    };
    for (const Case& c : cases) {
        // No opening time is passed, so LinkNotYetValid shows only the "later" line as its title.
        const FailureTexts f = joinFailureTexts(t, c.failure, std::nullopt, at(17, 30));
        EXPECT_EQ(f, (FailureTexts{c.tone, QString::fromUtf8(c.title), QString::fromUtf8(c.text), c.retry}))
            << joinFailureName(c.failure).toStdString();
    }
    // Every key these texts looked up exists in the table.
    EXPECT_TRUE(t.missingKeys().isEmpty());
}

TEST(JoinRules, EarlyLinkCountsDownForTwoHoursThenNamesTheDay) {
    const TextTable& t = appTable();
    const qint64 now = at(17, 30);
    struct Case { qint64 ahead; const char* title; const char* text; };
    // Traced from now = 17:30. At 121 minutes the day form is used. At 120 the count-down shows.
    // At 119 min + 1 ms the minutes round up to 120. At 20 s the count is 1. At −5 min the count
    // is still shown as 1. Eight days and six days ahead show their own weekday and date.
    const Case cases[] = {
        {121 * 60'000, "Buổi học mở lúc 19:31, Thứ Hai 28/09", "Mở lại liên kết này lúc đó nhé."},
        {120 * 60'000, "Buổi học mở lúc 19:30", "Còn 120 phút. Mở lại liên kết này lúc đó nhé."},
        {119 * 60'000 + 1, "Buổi học mở lúc 19:29", "Còn 120 phút. Mở lại liên kết này lúc đó nhé."},  // rounded up
        {20'000, "Buổi học mở lúc 17:30", "Còn 1 phút. Mở lại liên kết này lúc đó nhé."},
        {-5 * 60'000, "Buổi học mở lúc 17:25", "Còn 1 phút. Mở lại liên kết này lúc đó nhé."},  // at least one
        {8 * 86'400'000LL, "Buổi học mở lúc 17:30, Thứ Ba 06/10", "Mở lại liên kết này lúc đó nhé."},
        {6 * 86'400'000LL, "Buổi học mở lúc 17:30, Chủ nhật 04/10", "Mở lại liên kết này lúc đó nhé."},
    };
    for (const Case& c : cases) {
        const FailureTexts f = joinFailureTexts(t, JoinFailure::LinkNotYetValid, now + c.ahead, now);
        EXPECT_EQ(f.title, QString::fromUtf8(c.title)) << c.ahead;
        EXPECT_EQ(f.text, QString::fromUtf8(c.text)) << c.ahead;
        EXPECT_FALSE(f.retry);
    }
    JoinTarget target;
    target.opensAt = iso(at(18, 0));
    // validFrom wins when it parses. "later" does not parse, so the target's opensAt is used. With
    // neither, there is none.
    EXPECT_EQ(earlyOpensAt(iso(at(19, 0)), target), at(19, 0)) << "validFrom first";
    EXPECT_EQ(earlyOpensAt(QStringLiteral("later"), target), at(18, 0));
    EXPECT_EQ(earlyOpensAt(std::nullopt, std::nullopt), std::nullopt);
}

TEST(JoinRules, SessionTimesInTheSchoolZone) {
    const TextTable& t = appTable();
    JoinTarget target;
    // 12:00Z reads as 19:00 in the school's zone, so the day and clock come from the zone, not
    // from UTC.
    target.startsAt = QStringLiteral("2026-09-28T12:00:00Z");  // 19:00 at school
    target.endsAt = QStringLiteral("2026-09-28T12:40:00Z");
    EXPECT_EQ(joinWhenText(t, target), QString::fromUtf8("Thứ Hai 28/09 · 19:00 – 19:40"));
    target.startsAt = QStringLiteral("2026-09-28T23:30:00+07:00");
    target.endsAt = QStringLiteral("2026-09-28T17:10:00Z");  // 00:10 the next day at school
    EXPECT_EQ(joinWhenText(t, target), QString::fromUtf8("Thứ Hai 28/09 · 23:30 – 00:10 (hôm sau)"));
    target.endsAt = QStringLiteral("tomorrow");
    EXPECT_EQ(joinWhenText(t, target), QString());
}

TEST(JoinRules, DestinationDecidesTheAddressAndTheHold) {
    // This start falls on 28/09 in UTC but on 29/09 at school, so the prep address carries
    // 2026-09-29.
    const QString starts = QStringLiteral("2026-09-28T17:30:00Z");  // 00:30 on 29/09 at school
    struct Case { const char* destination; bool replaced; std::optional<JoinGo> go; };
    const Case cases[] = {
        {"CLASS", false, JoinGo{QStringLiteral("/lop/subj%2F1/kiem-tra"), 600}},
        {"PREP", false, JoinGo{QStringLiteral("/class/subj%2F1/lesson-prep/2026-09-29"), 1'500}},
        {"PREP", true, JoinGo{QStringLiteral("/class/subj%2F1/lesson-prep/2026-09-29"), 1'800}},
        {"CLASS", true, JoinGo{QStringLiteral("/lop/subj%2F1/kiem-tra"), 1'800}},
        {"LOBBY", false, std::nullopt},
        {"SOMEWHERE", false, std::nullopt},
        {"", false, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(joinGo(QString::fromLatin1(c.destination), QStringLiteral("subj/1"), starts, c.replaced), c.go)
            << c.destination << c.replaced;
    // No subject id, or a start that does not parse for PREP, gives no destination.
    EXPECT_FALSE(joinGo(QStringLiteral("CLASS"), QString(), starts, false)) << "no subject";
    EXPECT_FALSE(joinGo(QStringLiteral("PREP"), QStringLiteral("s"), QStringLiteral("?"), false)) << "no date";
}

TEST(JoinRules, EndScreenWording) {
    const TextTable& t = appTable();
    const QString at1241 = QStringLiteral("2026-09-28T12:41:00Z");
    struct Case { JoinSignedOutReason reason; QString at; bool byMe; const char* title; const char* text; };
    // When byMe is set, the wording says the user ended the session. Without a time, the "NoTime"
    // wording is used. A cancelled session ignores both the time and byMe.
    const Case cases[] = {
        {JoinSignedOutReason::SessionEnded, at1241, false, "Buổi học đã kết thúc",
         "Giáo viên đã kết thúc buổi lúc 19:41. Bạn đã được đăng xuất khỏi máy này. Cảm ơn bạn đã tham gia!"},
        {JoinSignedOutReason::SessionEnded, {}, false, "Buổi học đã kết thúc",
         "Giáo viên đã kết thúc buổi. Bạn đã được đăng xuất khỏi máy này. Cảm ơn bạn đã tham gia!"},
        {JoinSignedOutReason::SessionEnded, at1241, true, "Buổi học đã kết thúc",
         "Bạn đã kết thúc buổi lúc 19:41. Mọi người trong buổi đã được đăng xuất."},
        {JoinSignedOutReason::SessionEnded, {}, true, "Buổi học đã kết thúc",
         "Bạn đã kết thúc buổi. Mọi người trong buổi đã được đăng xuất."},
        {JoinSignedOutReason::SessionCancelled, at1241, true, "Buổi học đã bị huỷ",
         "Bạn đã được đăng xuất khỏi máy này. Liên hệ nhà trường để biết lịch học mới."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(signedOutTexts(t, c.reason, c.at, c.byMe),
                  (SignedOutTexts{QString::fromUtf8(c.title), QString::fromUtf8(c.text)}));
}

TEST(JoinRules, JoinClassSessionOutcomes) {
    const QString subject = QString::fromUtf8("Tiếng Anh · 3A");
    // Wraps an answer as result data with no error, as a successful request would give.
    const auto answer = [](QJsonObject join) { return api::ApiResult{{{"joinClassSession", join}}, std::nullopt}; };
    const QJsonObject token{{"livekitUrl", "ws://media"}, {"token", "media-tok"}};
    const QJsonObject session{{"id", "ses-1"}};
    using K = JoinOutcome::Kind;
    struct Case { const char* name; api::ApiResult result; K kind; const char* detail; };
    // A Token outcome needs both the token object and the session. NEEDS_LOBBY and unknown
    // outcomes are server errors. Refusals become flashes by reason. An error with no known reason
    // is "server", and a default error is "network".
    const Case cases[] = {
        {"token", answer({{"outcome", "TOKEN"}, {"token", token}, {"session", session}}), K::Token, "media-tok"},
        {"token without session", answer({{"outcome", "TOKEN"}, {"token", token}}), K::Error, "server"},
        {"token without token", answer({{"outcome", "TOKEN"}, {"session", session}}), K::Error, "server"},
        {"other device", answer({{"outcome", "OTHER_DEVICE_IN_ROOM"}, {"otherDeviceLabel", "MacBook"}}), K::OtherDevice, "MacBook"},
        {"not open", answer({{"outcome", "NOT_OPEN"}, {"opensAt", iso(at(18, 45))}}), K::Flash, "s18.flash.notYet"},
        {"ended", answer({{"outcome", "ENDED"}}), K::Flash, "s18.flash.ended"},
        {"lobby", answer({{"outcome", "NEEDS_LOBBY"}}), K::Error, "server"},
        {"unknown", answer({{"outcome", "MAYBE"}}), K::Error, "server"},
        {"forbidden", api::ApiResult::failure(refusal({{"reason", "ROOM_FORBIDDEN"}})), K::Flash, "s18.flash.forbidden"},
        {"link expired", api::ApiResult::failure(refusal({{"reason", "LINK_EXPIRED"}})), K::Flash, "joinEnded"},
        {"link revoked", api::ApiResult::failure(refusal({{"reason", "LINK_REVOKED"}})), K::Flash, "joinCancelled"},
        {"link invalid", api::ApiResult::failure(refusal({{"reason", "LINK_INVALID"}})), K::Flash, "joinInvalid"},
        {"scope mismatch", api::ApiResult::failure(refusal({{"reason", "SCOPE_SESSION_MISMATCH"}})), K::Flash, "joinInvalid"},
        {"network", api::ApiResult::failure(api::ApiError{}), K::Error, "network"},
        {"other refusal", api::ApiResult::failure(refusal({{"code", "FORBIDDEN"}})), K::Error, "server"},
    };
    for (const Case& c : cases) {
        const JoinOutcome o = joinOutcome(c.result, subject);
        EXPECT_EQ(o.kind, c.kind) << c.name;
        const QString detail = QString::fromLatin1(c.detail);
        switch (o.kind) {
        case K::Token: EXPECT_EQ(o.token, detail) << c.name; EXPECT_EQ(o.url, QStringLiteral("ws://media")); break;
        case K::OtherDevice: EXPECT_EQ(o.deviceLabel, detail) << c.name; break;
        case K::Flash: EXPECT_EQ(o.flashKey, detail) << c.name; break;
        case K::Error: EXPECT_EQ(o.error, detail) << c.name; break;
        }
    }
    // The not-yet flash takes the subject and the opening clock time: 18:45 here fills the table's
    // text.
    const JoinOutcome notYet = joinOutcome(answer({{"outcome", "NOT_OPEN"}, {"opensAt", iso(at(18, 45))}}), subject);
    EXPECT_EQ(appTable().t(notYet.flashKey, notYet.flashParams), QString::fromUtf8("Tiếng Anh · 3A chưa tới giờ học — mở lúc 18:45"));
}

} // namespace
} // namespace vl::day
