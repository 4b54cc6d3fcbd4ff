#pragma once
// The join screen's rules, with no screen in them: the token's role, what a refusal means, the
// texts of each failure, the early-link count-down, the session's day and times, where a
// redeemed link goes and after how long, and what an answer of `joinClassSession` leads to.
#include "day/join/join_link_store.h"

#include <QJsonObject>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace vl { class TextTable; }
namespace vl::api { struct ApiError; struct ApiResult; }

namespace vl::day {

enum class JoinFailure {
    LinkInvalid,
    LinkExpired,
    LinkNotYetValid,
    LinkRevoked,
    AccountLocked,
    RateLimited,
    Network,
    Server,
};

enum class JoinDestination { Prep, Class, Lobby };

// Hold before leaving the join screen, so the lines on it can be read.
inline constexpr qint64 kReplacedNoteMs = 1'800;
inline constexpr qint64 kPrepNoteMs = 1'500;
inline constexpr qint64 kEnteredHoldMs = 600;
// The early-link count-down shows minutes up to this far ahead.
inline constexpr qint64 kEarlyCountdownMaxMin = 120;

// The role a token's first character names: "t" teacher, "a" assistant, "s" student; else none.
std::optional<JoinRole> joinRoleOfToken(const QString& token);
// Whether this application redeems the token: the right shape, and not a student's link.
bool redeemsToken(const QString& token);

QString joinFailureName(JoinFailure failure);

// What a refused redemption shows.
struct JoinRefusal {
    JoinFailure failure = JoinFailure::Server;
    std::optional<JoinTarget> target;  // never for an invalid link or a failure without GraphQL errors
    std::optional<QString> validFrom;
    bool operator==(const JoinRefusal&) const = default;
};
JoinRefusal joinRefusal(const api::ApiError& error);

// A target from a refusal's `extensions.target`: dropped when the subject name is empty or a time
// does not read as a date.
std::optional<JoinTarget> refusalTarget(const QJsonObject& json);

enum class Tone { Info, Warning, Danger };
QString toneName(Tone tone);

struct FailureTexts {
    Tone tone = Tone::Danger;
    QString title;
    QString text;  // may be empty
    bool retry = false;
    bool operator==(const FailureTexts&) const = default;
};
// The texts of a failure; `opensAtMs` (the link's opening time) and `nowMs` word the early link.
FailureTexts joinFailureTexts(const TextTable& texts, JoinFailure failure, std::optional<qint64> opensAtMs,
                              qint64 nowMs);

// The early link's opening time: `validFrom`, else the target's `opensAt`, else none.
std::optional<qint64> earlyOpensAt(const std::optional<QString>& validFrom, const std::optional<JoinTarget>& target);

// "Thứ Hai 05/10" in the school's zone.
QString joinDayText(qint64 utcMs);
// "{{day}} · {{from}} – {{to}}", with "(hôm sau)" when the session ends on another school day;
// empty when a time does not read.
QString joinWhenText(const TextTable& texts, const JoinTarget& target);

// The role line of the entering step.
QString joinRoleText(const TextTable& texts, JoinRole role);

// Where a redeemed link goes.
struct JoinGo {
    QString address;
    qint64 holdMs = 0;
    bool operator==(const JoinGo&) const = default;
};
// Nullopt (a server failure) for a student's destination, an unknown one, or a target that lacks
// what the address needs.
std::optional<JoinGo> joinGo(const QString& destination, const QString& subjectId, const QString& startsAt,
                             bool replaced);

// The end screen's texts.
struct SignedOutTexts {
    QString title;
    QString text;
    bool operator==(const SignedOutTexts&) const = default;
};
SignedOutTexts signedOutTexts(const TextTable& texts, JoinSignedOutReason reason, const QString& endedAt, bool byMe);

// An answer of `joinClassSession`, for the room check and the room's token re-request.
struct JoinOutcome {
    enum class Kind { Token, OtherDevice, Flash, Error };
    Kind kind = Kind::Error;
    QString url;            // Token: the media room's address
    QString token;          // Token: the media room's token (memory only, never logged)
    QJsonObject session;    // Token: the class session
    QString deviceLabel;    // OtherDevice: the other device's label, may be empty
    QString flashKey;       // Flash: the text key; `flashParams` its parameters
    QVariantMap flashParams;
    QString error;          // Error: "network" or "server"
    bool operator==(const JoinOutcome&) const = default;
};
// `subject` names the class in flashes ("Tiếng Anh · 3A").
JoinOutcome joinOutcome(const api::ApiResult& result, const QString& subject);

} // namespace vl::day
