#pragma once
// The stale-session guard: keeps an answer that was issued earlier from bringing back older
// class-session state than an answer already seen. Every `ClassSession` object with a text `id`,
// at any depth of an answer, is reviewed:
// - `micPolicy`/`micPolicyVersion` go by version: a version lower than the highest seen for the
//   session is replaced, with its policy, by the newest ones;
// - fields without a version (`roomLocked`, `controller`, `hostLostAt` and registered extras)
//   go by issue number, each field on its own: when an answer issued later has already
//   delivered the field, its value is put back.
// The table lives as long as the window's client and is cleared with the cache.
#include "app/api/answer_guard.h"

#include <QHash>
#include <QJsonValue>
#include <QStringList>
#include <optional>

namespace vl::api::cache {

class SessionGuard final : public AnswerGuard {
public:
    SessionGuard();

    // Another versionless field of `ClassSession` to guard by issue number.
    void registerVolatileField(const QString& name);
    const QStringList& volatileFields() const { return volatile_; }

    void review(quint64 issue, QJsonObject& data) override;

    void clear() { sessions_.clear(); }
    bool empty() const { return sessions_.isEmpty(); }

private:
    struct Delivered {
        quint64 issue = 0;
        QJsonValue value;
    };
    struct Session {
        std::optional<double> micVersion;  // the highest seen
        std::optional<QJsonValue> micPolicy;  // the policy that came with it, when known
        QHash<QString, Delivered> fields;
    };

    bool visitObject(quint64 issue, QJsonObject& object);
    bool visitArray(quint64 issue, QJsonArray& array);
    bool reviewSession(quint64 issue, const QString& id, QJsonObject& object);

    QHash<QString, Session> sessions_;
    QStringList volatile_;
};

} // namespace vl::api::cache
