/*
 * Turns tokens, server refusals and `joinClassSession` answers into the join screen's decisions
 * and texts, as plain functions with no shared state. joinRefusal sorts an ApiError into a
 * JoinFailure and takes the refused session's target through refusalTarget. earlyOpensAt and
 * joinFailureTexts then word that failure, with the early link as a count-down or a day and time.
 * joinGo builds the address a redeemed link leads to, and signedOutTexts words the end screen. All
 * times go through parseServerTime and the school-zone helpers, so days and clocks are those of
 * the school, not of UTC.
 */
#include "day/join/join_rules.h"

#include "app/api/answer.h"
#include "app/api/api_error.h"
#include "app/frame/join_token.h"
#include "common/school_time.h"
#include "day/day_words.h"
#include "text/text_table.h"

#include <QJsonValue>
#include <QUrl>
#include <algorithm>

namespace vl::day {
namespace {

// A field that is missing and a field that is not a string both give an empty string, so callers
// treat them the same.
QString ruleText(const QJsonObject& json, const char* name) {
    const QJsonValue v = json.value(QLatin1String(name));
    return v.isString() ? v.toString() : QString();
}

// Zero-pads to two digits: 5 gives "05", 28 gives "28".
QString two(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

} // namespace

// Only the first character counts, and case matters: "T..." has no role. An empty token gives
// none.
std::optional<JoinRole> joinRoleOfToken(const QString& token) {
    if (token.isEmpty()) return std::nullopt;
    switch (token.front().unicode()) {
    case u't': return JoinRole::Teacher;
    case u'a': return JoinRole::Assistant;
    case u's': return JoinRole::Student;
    default: return std::nullopt;
    }
}

bool redeemsToken(const QString& token) {
    // A token whose first character names no role still redeems, since nullopt is not Student.
    // Only a student's token is turned away here.
    return frame::isJoinTokenShape(token) && joinRoleOfToken(token) != JoinRole::Student;
}

// These names are matched against a refusal's `reason` in joinRefusal. Only six of them are ever
// matched there.
QString joinFailureName(JoinFailure failure) {
    switch (failure) {
    case JoinFailure::LinkInvalid: return QStringLiteral("LINK_INVALID");
    case JoinFailure::LinkExpired: return QStringLiteral("LINK_EXPIRED");
    case JoinFailure::LinkNotYetValid: return QStringLiteral("LINK_NOT_YET_VALID");
    case JoinFailure::LinkRevoked: return QStringLiteral("LINK_REVOKED");
    case JoinFailure::AccountLocked: return QStringLiteral("ACCOUNT_LOCKED");
    case JoinFailure::RateLimited: return QStringLiteral("RATE_LIMITED");
    case JoinFailure::Network: return QStringLiteral("NETWORK");
    case JoinFailure::Server: return QStringLiteral("SERVER");
    }
    // Reached only for a value outside the enum.
    return {};
}

// joinTargetFromJson already requires a text subject name. This adds that the name is not empty
// and that all three times parse. Example: an opensAt of "2026-09-28" (a date alone) drops the
// whole target.
std::optional<JoinTarget> refusalTarget(const QJsonObject& json) {
    std::optional<JoinTarget> target = joinTargetFromJson(json);
    if (!target || target->subjectName.isEmpty()) return std::nullopt;
    for (const QString* time : {&target->startsAt, &target->endsAt, &target->opensAt})
        if (!parseServerTime(*time)) return std::nullopt;
    return target;
}

// The checks run in order. A network failure returns at once, with no target. An error with no
// GraphQL errors stays at the default, Server. Otherwise the first GraphQL error's reason decides,
// then its code.
JoinRefusal joinRefusal(const api::ApiError& error) {
    JoinRefusal out;
    if (api::failureOf(error) == api::ErrorClass::Network) {
        out.failure = JoinFailure::Network;
        return out;
    }
    if (error.errors.isEmpty()) return out;  // not a GraphQL refusal: a server failure, no target
    const api::GraphqlError& first = error.errors.first();
    // Network and Server are left out, so a reason can never claim them. They come only from the
    // error class or from the fallback.
    static const JoinFailure reasons[] = {JoinFailure::LinkInvalid, JoinFailure::LinkExpired,
                                          JoinFailure::LinkNotYetValid, JoinFailure::LinkRevoked,
                                          JoinFailure::AccountLocked, JoinFailure::RateLimited};
    const QString reason = first.reason();
    const QString code = first.code();
    // A known reason wins over the code. For example, reason "LINK_EXPIRED" with code "FORBIDDEN"
    // gives LinkExpired.
    bool known = false;
    for (JoinFailure f : reasons)
        if (reason == joinFailureName(f)) {
            out.failure = f;
            known = true;
        }
    // The code is used only when the reason is not one of the six. Then RATE_LIMITED is a rate
    // limit, NOT_FOUND is an invalid link, and anything else is a server failure.
    if (!known) {
        if (code == QLatin1String("RATE_LIMITED")) out.failure = JoinFailure::RateLimited;
        else if (code == QLatin1String("NOT_FOUND")) out.failure = JoinFailure::LinkInvalid;  // reveals nothing
        else out.failure = JoinFailure::Server;
    }
    // An invalid link never carries a target, even if the server sent one, so an unknown token
    // shows no session details. A missing `target` becomes an empty object, which has no subject
    // name, so the result is no target.
    if (out.failure != JoinFailure::LinkInvalid)
        out.target = refusalTarget(first.extensions.value(QStringLiteral("target")).toObject());
    // validFrom is kept as the raw text only when it is a string. earlyOpensAt parses it later.
    const QJsonValue validFrom = first.extensions.value(QStringLiteral("validFrom"));
    if (validFrom.isString()) out.validFrom = validFrom.toString();
    return out;
}

QString toneName(Tone tone) {
    switch (tone) {
    case Tone::Info: return QStringLiteral("info");
    case Tone::Warning: return QStringLiteral("warning");
    case Tone::Danger: return QStringLiteral("danger");
    }
    return {};
}

// validFrom is used only when it parses. Otherwise the target's opensAt is tried. For example,
// validFrom "later" falls through to opensAt.
std::optional<qint64> earlyOpensAt(const std::optional<QString>& validFrom, const std::optional<JoinTarget>& target) {
    if (validFrom)
        if (auto at = parseServerTime(*validFrom)) return at;
    if (target)
        if (auto at = parseServerTime(target->opensAt)) return at;
    return std::nullopt;
}

// The weekday comes from dayParts of the school-local ISO date, followed by day/month: 28
// September on a Monday reads "Thứ Hai 28/09".
QString joinDayText(qint64 utcMs) {
    const QDateTime local = schoolDateTime(utcMs);
    const DayParts parts = dayParts(local.date().toString(Qt::ISODate));
    return parts.weekday + u' ' + two(local.date().day()) + u'/' + two(local.date().month());
}

// Each failure except LinkNotYetValid has fixed texts. Retry is offered only for RateLimited,
// Network and Server, and AccountLocked has no body text.
FailureTexts joinFailureTexts(const TextTable& t, JoinFailure failure, std::optional<qint64> opensAtMs, qint64 nowMs) {
    switch (failure) {
    case JoinFailure::LinkInvalid: return {Tone::Danger, t.t(QStringLiteral("joinInvalid")), t.t(QStringLiteral("joinInvalidText")), false};
    case JoinFailure::LinkExpired: return {Tone::Info, t.t(QStringLiteral("joinEnded")), t.t(QStringLiteral("joinEndedText")), false};
    case JoinFailure::LinkRevoked: return {Tone::Info, t.t(QStringLiteral("joinCancelled")), t.t(QStringLiteral("joinCancelledText")), false};
    case JoinFailure::AccountLocked: return {Tone::Warning, t.t(QStringLiteral("joinLocked")), QString(), false};
    case JoinFailure::RateLimited: return {Tone::Danger, t.t(QStringLiteral("joinRateLimited")), t.t(QStringLiteral("joinRateLimitedText")), true};
    case JoinFailure::Network: return {Tone::Danger, t.t(QStringLiteral("joinNetwork")), t.t(QStringLiteral("joinNetworkText")), true};
    case JoinFailure::Server: return {Tone::Danger, t.t(QStringLiteral("joinServer")), t.t(QStringLiteral("joinServerText")), true};
    case JoinFailure::LinkNotYetValid: break;
    }
    // The early link: a count-down up to two hours ahead, else the day and time.
    const QString later = t.t(QStringLiteral("joinEarlyLater"));
    // Without an opening time, the "later" line is the title and the body is empty.
    if (!opensAtMs) return {Tone::Info, later, QString(), false};
    const qint64 ahead = *opensAtMs - nowMs;
    // Minutes are rounded up: 119 min + 1 ms gives 120. A time already passed gives 0, which is
    // shown as 1 below.
    const qint64 minutes = ahead <= 0 ? 0 : (ahead + kMsPerMinute - 1) / kMsPerMinute;  // rounded up
    const QString time = clockText(*opensAtMs);
    // Up to and including 120 minutes the body counts down. At 121 minutes the title names the day
    // and time, and the body is the "later" line.
    if (minutes <= kEarlyCountdownMaxMin)
        return {Tone::Info, t.t(QStringLiteral("joinEarly"), {{QStringLiteral("time"), time}}),
                t.t(QStringLiteral("joinEarlyIn"), {{QStringLiteral("count"), std::max<qint64>(1, minutes)}}), false};
    return {Tone::Info,
            t.t(QStringLiteral("joinEarlyDay"), {{QStringLiteral("time"), time}, {QStringLiteral("day"), joinDayText(*opensAtMs)}}),
            later, false};
}

// The result is empty when either time fails to parse. The "next day" key is chosen by comparing
// school days. For example, a start at 23:30 +07:00 and an end at 17:10Z (00:10 at school) fall on
// different days.
QString joinWhenText(const TextTable& t, const JoinTarget& target) {
    const std::optional<qint64> from = parseServerTime(target.startsAt);
    const std::optional<qint64> to = parseServerTime(target.endsAt);
    if (!from || !to) return {};
    const QVariantMap params{{QStringLiteral("day"), joinDayText(*from)},
                             {QStringLiteral("from"), clockText(*from)},
                             {QStringLiteral("to"), clockText(*to)}};
    const bool nextDay = schoolDay(*from) != schoolDay(*to);
    return t.t(nextDay ? QStringLiteral("joinWhenNextDay") : QStringLiteral("joinWhen"), params);
}

QString joinRoleText(const TextTable& t, JoinRole role) {
    switch (role) {
    case JoinRole::Teacher: return t.t(QStringLiteral("joinRoleTeacher"));
    case JoinRole::Assistant: return t.t(QStringLiteral("joinRoleAssistant"));
    case JoinRole::Student: return t.t(QStringLiteral("joinRoleStudent"));
    }
    return {};
}

// An empty subject id gives no destination. The id is percent-encoded, so "subj/1" becomes
// "subj%2F1" in the address.
std::optional<JoinGo> joinGo(const QString& destination, const QString& subjectId, const QString& startsAt,
                             bool replaced) {
    if (subjectId.isEmpty()) return std::nullopt;
    const QString subject = QString::fromLatin1(QUrl::toPercentEncoding(subjectId));
    JoinGo go;
    if (destination == QLatin1String("PREP")) {
        // The prep address needs the school day of the start. A start of 2026-09-28T17:30:00Z
        // gives 2026-09-29, so an unparseable start gives no destination.
        const std::optional<qint64> start = parseServerTime(startsAt);
        if (!start) return std::nullopt;
        go.address = QStringLiteral("/class/%1/lesson-prep/%2").arg(subject, schoolDay(*start));
        go.holdMs = kPrepNoteMs;
    } else if (destination == QLatin1String("CLASS")) {
        go.address = QStringLiteral("/lop/%1/kiem-tra").arg(subject);
        go.holdMs = kEnteredHoldMs;
    } else {
        return std::nullopt;  // LOBBY (no student application here) or unknown
    }
    // A replaced session overrides the hold of either destination.
    if (replaced) go.holdMs = kReplacedNoteMs;
    return go;
}

// A cancelled session ignores the time and byMe. An ended session picks its key by byMe and
// appends "NoTime" when endedAt does not parse, which includes when it is empty.
SignedOutTexts signedOutTexts(const TextTable& t, JoinSignedOutReason reason, const QString& endedAt, bool byMe) {
    if (reason == JoinSignedOutReason::SessionCancelled)
        return {t.t(QStringLiteral("joinCancelled")), t.t(QStringLiteral("joinCancelledLoggedOut"))};
    const std::optional<qint64> at = parseServerTime(endedAt);
    QString key = byMe ? QStringLiteral("joinLoggedOutByMe") : QStringLiteral("joinLoggedOut");
    if (!at) key += QStringLiteral("NoTime");
    const QVariantMap params{{QStringLiteral("time"), at ? clockText(*at) : QString()}};
    return {t.t(QStringLiteral("joinEnded")), t.t(key, params)};
}

JoinOutcome joinOutcome(const api::ApiResult& result, const QString& subject) {
    JoinOutcome out;
    // Both helpers capture `out` by reference, set the fields of their kind and return a copy, so
    // each early return carries only what its kind needs.
    const auto flash = [&](const char* key, QVariantMap params = {}) {
        out.kind = JoinOutcome::Kind::Flash;
        out.flashKey = QString::fromLatin1(key);
        out.flashParams = std::move(params);
        return out;
    };
    const auto error = [&](const char* kind) {
        out.kind = JoinOutcome::Kind::Error;
        out.error = QString::fromLatin1(kind);
        return out;
    };
    if (result.error) {
        const api::ApiError& e = *result.error;
        // A forbidden room is checked before the reason, so it wins over any link reason.
        if (api::isRoomForbidden(e)) return flash("s18.flash.forbidden");
        const QString reason = api::errorReason(e);
        if (reason == QLatin1String("LINK_EXPIRED")) return flash("joinEnded");
        if (reason == QLatin1String("LINK_REVOKED")) return flash("joinCancelled");
        if (reason == QLatin1String("LINK_INVALID") || reason == QLatin1String("SCOPE_SESSION_MISMATCH"))
            return flash("joinInvalid");
        // Any other error is "network" or "server", by the error's class.
        return error(api::failureOf(e) == api::ErrorClass::Network ? "network" : "server");
    }
    // A missing answer reads as an empty object, so the outcome is empty and ends in the final
    // server error.
    const QJsonObject answer = result.data.value(QStringLiteral("joinClassSession")).toObject();
    const QString outcome = ruleText(answer, "outcome");
    if (outcome == QLatin1String("TOKEN")) {
        const QJsonObject token = answer.value(QStringLiteral("token")).toObject();
        const QJsonObject session = answer.value(QStringLiteral("session")).toObject();
        // A Token outcome needs a non-empty media address, a non-empty token and a non-empty
        // session. If any is missing, the answer is treated as a server error.
        if (ruleText(token, "livekitUrl").isEmpty() || ruleText(token, "token").isEmpty() || session.isEmpty())
            return error("server");
        out.kind = JoinOutcome::Kind::Token;
        out.url = ruleText(token, "livekitUrl");
        out.token = ruleText(token, "token");
        out.session = session;
        return out;
    }
    if (outcome == QLatin1String("OTHER_DEVICE_IN_ROOM")) {
        out.kind = JoinOutcome::Kind::OtherDevice;
        out.deviceLabel = ruleText(answer, "otherDeviceLabel");
        return out;
    }
    if (outcome == QLatin1String("NOT_OPEN")) {
        // An opening time that does not parse gives an empty time parameter rather than an error.
        const std::optional<qint64> opens = parseServerTime(ruleText(answer, "opensAt"));
        return flash("s18.flash.notYet", {{QStringLiteral("subject"), subject},
                                          {QStringLiteral("time"), opens ? clockText(*opens) : QString()}});
    }
    if (outcome == QLatin1String("ENDED")) return flash("s18.flash.ended", {{QStringLiteral("subject"), subject}});
    return error("server");  // NEEDS_LOBBY is not for staff; anything else is unknown
}

} // namespace vl::day
