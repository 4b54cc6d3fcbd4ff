#pragma once
// Failures the test control plants per GraphQL operation: a delay, a hold until released, and
// then an HTTP status, a GraphQL error or a dropped connection instead of the real answer. A held
// answer is the other kind of hold: the request runs when it arrives (after the delay) and only
// its finished answer waits for the release, so it can carry state older than what requests
// answered meanwhile have changed.
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <map>
#include <optional>

namespace vl::devserver {

struct ForcedGraphqlError {
    QString code;            // extensions.code
    QString message;
    QString reason;          // extensions.reason; left out when empty
    QJsonObject extensions;  // further extension keys (code and reason take precedence)

    bool operator==(const ForcedGraphqlError&) const = default;
};

struct Fault {
    QString operation;  // an operation name, or "*" for every operation without a rule of its own
    qint64 delayMs = 0;
    bool hold = false;        // after the delay, wait until released, then run
    bool holdAnswer = false;  // after the delay, run at once and keep the answer until released
    // At most one of these replaces the answer; with none, the request runs normally afterwards.
    std::optional<int> status;
    std::optional<ForcedGraphqlError> error;
    bool drop = false;
    int times = -1;  // requests it still applies to; -1 until cleared

    bool operator==(const Fault&) const = default;
};

inline constexpr qint64 kMaxFaultDelayMs = 10 * 60'000;

struct FaultParse {
    std::optional<Fault> fault;
    QString error;
};

// From the control API's JSON: {"operation", "delayMs"?, "hold"? | "holdAnswer"?, "status"?,
// "error"?: {"code", "message"?, "reason"?, "extensions"?}, "drop"?, "times"?}.
FaultParse parseFault(const QJsonObject& json);
QJsonObject faultJson(const Fault& fault);

// The GraphQL answer of a forced error: {"data":null,"errors":[{"message","extensions":{…}}]}.
QJsonObject forcedErrorBody(const ForcedGraphqlError& error);

class FaultTable {
public:
    // Replaces the rule of the same operation.
    void set(Fault fault);
    // False when the operation had no rule.
    bool clear(const QString& operation);
    void clearAll() { rules_.clear(); }
    bool isEmpty() const { return rules_.empty(); }

    // The rule for a request of `operation` (its own before "*"), counted as used once.
    std::optional<Fault> take(const QString& operation);

    QJsonArray toJson() const;

private:
    std::map<QString, Fault> rules_;
};

} // namespace vl::devserver
