/*
 * Parses, serializes and stores the per-operation fault rules. parseFault checks a control JSON
 * object field by field, rejecting unknown keys, wrong types and contradictory combinations, and
 * returns either a Fault or an error message. faultJson writes a Fault back in the same shape,
 * leaving defaults out, so its output parses to an equal Fault. FaultTable keeps at most one rule
 * per operation name; take prefers a request's own rule over "*", counts limited rules down and
 * removes them when used up.
 */
#include "devserver/control/fault_table.h"

#include <QRegularExpression>

namespace vl::devserver {
namespace {

// Accepts "*" or a name of 1 to 128 characters starting with a letter or underscore; the empty
// string fails.
bool isOperationName(const QString& name) {
    static const QRegularExpression pattern(QStringLiteral("^[_A-Za-z][_0-9A-Za-z]{0,127}$"));
    return name == u"*" || pattern.match(name).hasMatch();
}

// 1 to 64 characters: an upper-case letter, then upper-case letters, digits or underscores.
bool isErrorCode(const QString& code) {
    static const QRegularExpression pattern(QStringLiteral("^[A-Z][A-Z0-9_]{0,63}$"));
    return pattern.match(code).hasMatch();
}

FaultParse failure(QString error) {
    return {std::nullopt, std::move(error)};
}

// An integer JSON number within [low, high], or nullopt.
std::optional<qint64> integerIn(const QJsonValue& value, qint64 low, qint64 high) {
    // Same integer test as in the control, but with explicit low and high bounds.
    if (!value.isDouble()) return std::nullopt;
    const double d = value.toDouble();
    if (d != double(qint64(d)) || d < double(low) || d > double(high)) return std::nullopt;
    return qint64(d);
}

} // namespace

// Unknown keys are refused before anything else. A missing "operation" reads as "" and fails the
// name check, so every rule needs one.
FaultParse parseFault(const QJsonObject& json) {
    static const QStringList known = {"operation", "delayMs", "hold", "holdAnswer", "status", "error", "drop", "times"};
    for (const QString& key : json.keys())
        if (!known.contains(key)) return failure(QStringLiteral("unknown field \"%1\"").arg(key));

    Fault fault;
    fault.operation = json.value("operation").toString();
    if (!isOperationName(fault.operation))
        return failure(QStringLiteral("\"operation\" must be an operation name or \"*\""));
    if (json.contains("delayMs")) {
        const auto delay = integerIn(json.value("delayMs"), 0, kMaxFaultDelayMs);
        if (!delay) return failure(QStringLiteral("\"delayMs\" must be a whole number from 0 to %1").arg(kMaxFaultDelayMs));
        fault.delayMs = *delay;
    }
    if (json.contains("hold")) {
        if (!json.value("hold").isBool()) return failure(QStringLiteral("\"hold\" must be true or false"));
        fault.hold = json.value("hold").toBool();
    }
    if (json.contains("holdAnswer")) {
        if (!json.value("holdAnswer").isBool()) return failure(QStringLiteral("\"holdAnswer\" must be true or false"));
        fault.holdAnswer = json.value("holdAnswer").toBool();
    }
    // Checked straight after both flags are read, so this error wins over later field errors.
    if (fault.hold && fault.holdAnswer)
        return failure(QStringLiteral("\"hold\" and \"holdAnswer\" exclude each other"));
    if (json.contains("drop")) {
        if (!json.value("drop").isBool()) return failure(QStringLiteral("\"drop\" must be true or false"));
        fault.drop = json.value("drop").toBool();
    }
    if (json.contains("status")) {
        const auto status = integerIn(json.value("status"), 200, 599);
        if (!status) return failure(QStringLiteral("\"status\" must be an HTTP status from 200 to 599"));
        fault.status = int(*status);
    }
    if (json.contains("error")) {
        // A non-object "error" reads as an empty object, whose empty code fails the code check.
        // The message defaults when absent.
        const QJsonObject e = json.value("error").toObject();
        ForcedGraphqlError error;
        error.code = e.value("code").toString();
        if (!isErrorCode(error.code)) return failure(QStringLiteral("\"error.code\" must be an upper-case code"));
        error.message = e.value("message").toString(QStringLiteral("Forced by the test control"));
        error.reason = e.value("reason").toString();
        if (e.contains("extensions") && !e.value("extensions").isObject())
            return failure(QStringLiteral("\"error.extensions\" must be an object"));
        error.extensions = e.value("extensions").toObject();
        fault.error = error;
    }
    if (json.contains("times")) {
        const auto times = integerIn(json.value("times"), 1, 1'000'000);
        if (!times) return failure(QStringLiteral("\"times\" must be a whole number of at least 1"));
        fault.times = int(*times);
    }
    // Replacing outcomes are counted, at most one is allowed, and a rule with no outcome, no delay
    // and no hold is refused. For example {"holdAnswer":false} alone gives 0 outcomes, delay 0 and
    // no hold, so it is refused.
    const int outcomes = int(fault.status.has_value()) + int(fault.error.has_value()) + int(fault.drop);
    if (outcomes > 1) return failure(QStringLiteral("\"status\", \"error\" and \"drop\" exclude each other"));
    if (outcomes == 0 && fault.delayMs == 0 && !fault.hold && !fault.holdAnswer)
        return failure(QStringLiteral("the rule does nothing"));
    return {fault, {}};
}

// Fields still at their defaults are left out. "times" is written only when it is 0 or more, so an
// unlimited rule (-1) reparses to -1.
QJsonObject faultJson(const Fault& fault) {
    QJsonObject json{{"operation", fault.operation}};
    if (fault.delayMs) json.insert("delayMs", fault.delayMs);
    if (fault.hold) json.insert("hold", true);
    if (fault.holdAnswer) json.insert("holdAnswer", true);
    if (fault.status) json.insert("status", *fault.status);
    if (fault.error) {
        QJsonObject error{{"code", fault.error->code}, {"message", fault.error->message}};
        if (!fault.error->reason.isEmpty()) error.insert("reason", fault.error->reason);
        if (!fault.error->extensions.isEmpty()) error.insert("extensions", fault.error->extensions);
        json.insert("error", error);
    }
    if (fault.drop) json.insert("drop", true);
    if (fault.times >= 0) json.insert("times", fault.times);
    return json;
}

// The rule's extensions are copied first and then "code" and "reason" are inserted, overwriting
// any keys of the same name.
QJsonObject forcedErrorBody(const ForcedGraphqlError& error) {
    QJsonObject extensions = error.extensions;
    extensions.insert("code", error.code);
    if (!error.reason.isEmpty()) extensions.insert("reason", error.reason);
    const QJsonObject entry{{"message", error.message}, {"extensions", extensions}};
    return QJsonObject{{"data", QJsonValue::Null}, {"errors", QJsonArray{entry}}};
}

// The operation is copied before the move, because the map key must not be read from a moved-from
// Fault.
void FaultTable::set(Fault fault) {
    const QString operation = fault.operation;
    rules_.insert_or_assign(operation, std::move(fault));
}

bool FaultTable::clear(const QString& operation) {
    return rules_.erase(operation) > 0;
}

// The copy is taken before the countdown, so the caller sees "times" as it was before this use.
// For example, a rule with times 2 returns 2 and stores 1, then returns 1 and is erased. A rule at
// -1 never counts down.
std::optional<Fault> FaultTable::take(const QString& operation) {
    auto it = rules_.find(operation);
    if (it == rules_.end()) it = rules_.find(QStringLiteral("*"));
    if (it == rules_.end()) return std::nullopt;
    Fault fault = it->second;
    if (it->second.times > 0 && --it->second.times == 0) rules_.erase(it);
    return fault;
}

// Rules come out in key order; "*" sorts before every valid name, since '*' precedes letters and
// '_'.
QJsonArray FaultTable::toJson() const {
    QJsonArray out;
    for (const auto& [operation, fault] : rules_) out.append(faultJson(fault));
    return out;
}

} // namespace vl::devserver
