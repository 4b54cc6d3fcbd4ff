/*
 * Rewrites each reviewed answer in place, so that no ClassSession object carries older state than
 * the guard has already let through. Per session id it remembers the highest mic-policy version
 * with its policy and, for each versionless field, the issue number and value it last accepted.
 * review starts a depth-first walk in which visitObject checks the object through reviewSession
 * and then descends into members, and visitArray into elements. toObject and toArray return
 * copies, so each level reports whether anything changed, and its parent then writes the edited
 * child back.
 */
#include "app/api/cache/session_guard.h"

#include <QJsonArray>
#include <QJsonObject>
#include <vector>

namespace vl::api::cache {

namespace {
const QString kTypenameKey = QStringLiteral("__typename");
const QString kClassSession = QStringLiteral("ClassSession");
const QString kId = QStringLiteral("id");
const QString kMicPolicy = QStringLiteral("micPolicy");
const QString kMicPolicyVersion = QStringLiteral("micPolicyVersion");
} // namespace

SessionGuard::SessionGuard()
    : volatile_{QStringLiteral("roomLocked"), QStringLiteral("controller"), QStringLiteral("hostLostAt")} {}

void SessionGuard::registerVolatileField(const QString& name) {
    // Rejects empty names, duplicates and the two mic fields, which are ordered by version
    // instead; registering micPolicy leaves the list unchanged.
    if (!name.isEmpty() && name != kMicPolicy && name != kMicPolicyVersion && !volatile_.contains(name))
        volatile_.append(name);
}

void SessionGuard::review(quint64 issue, QJsonObject& data) { visitObject(issue, data); }

bool SessionGuard::visitObject(quint64 issue, QJsonObject& object) {
    bool changed = false;
    // Objects of another type, or without __typename or a string id, are not reviewed, but their
    // members are still searched.
    if (object.value(kTypenameKey) == kClassSession) {
        const QJsonValue id = object.value(kId);
        if (id.isString()) changed = reviewSession(issue, id.toString(), object);
    }
    // Nested objects, rewritten only when something in them changed.
    std::vector<std::pair<QString, QJsonValue>> rewritten;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        const QJsonValue value = it.value();
        if (value.isObject()) {
            QJsonObject child = value.toObject();
            if (visitObject(issue, child)) rewritten.emplace_back(it.key(), child);
        } else if (value.isArray()) {
            QJsonArray child = value.toArray();
            if (visitArray(issue, child)) rewritten.emplace_back(it.key(), child);
        }
    }
    for (auto& [key, value] : rewritten) object.insert(key, value);
    return changed || !rewritten.empty();
}

bool SessionGuard::visitArray(quint64 issue, QJsonArray& array) {
    bool changed = false;
    for (qsizetype i = 0; i < array.size(); ++i) {
        const QJsonValue value = array.at(i);
        if (value.isObject()) {
            QJsonObject child = value.toObject();
            if (visitObject(issue, child)) {
                array.replace(i, child);
                changed = true;
            }
        } else if (value.isArray()) {
            QJsonArray child = value.toArray();
            if (visitArray(issue, child)) {
                array.replace(i, child);
                changed = true;
            }
        }
    }
    return changed;
}

bool SessionGuard::reviewSession(quint64 issue, const QString& id, QJsonObject& object) {
    // operator[] creates an empty entry the first time an id is seen, so reviewing any session
    // makes the table non-empty.
    Session& session = sessions_[id];
    bool changed = false;

    const QJsonValue version = object.value(kMicPolicyVersion);
    if (version.isDouble()) {
        const double v = version.toDouble();
        const auto policy = object.constFind(kMicPolicy);
        // Only a strictly lower version is rolled back. With 5/OPEN stored, an answer carrying
        // 3/MUTED leaves as 5/OPEN. An equal version takes the other branch and stands.
        if (session.micVersion && v < *session.micVersion) {
            object.insert(kMicPolicyVersion, *session.micVersion);
            if (session.micPolicy)
                object.insert(kMicPolicy, *session.micPolicy);
            else
                object.remove(kMicPolicy);  // never an old policy under the newer version
            changed = true;
        } else {
            // A higher or first version drops the stored policy. If this answer carries none, a
            // later lower version is then stripped of its policy rather than given an older one.
            if (!session.micVersion || v > *session.micVersion) session.micPolicy.reset();
            session.micVersion = v;
            if (policy != object.constEnd()) session.micPolicy = policy.value();
        }
    }

    for (const QString& name : std::as_const(volatile_)) {
        const auto field = object.constFind(name);
        if (field == object.constEnd()) continue;
        auto delivered = session.fields.find(name);
        // Only a strictly later issue overrides. With roomLocked true delivered by issue 2, issue
        // 1's false becomes true, and the record stays issue 2's.
        if (delivered != session.fields.end() && delivered->issue > issue) {
            if (field.value() != delivered->value) {
                object.insert(name, delivered->value);
                changed = true;
            }
        } else {
            // Fields absent from an answer are skipped above, so they keep the issue of the last
            // answer that carried them.
            session.fields.insert(name, Delivered{issue, field.value()});
        }
    }
    return changed;
}

} // namespace vl::api::cache
