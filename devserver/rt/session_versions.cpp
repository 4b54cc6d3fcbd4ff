/*
 * Stamps each notice with its session id and a version, keeping in last_ the highest version seen
 * for each session.
 */
#include "devserver/rt/session_versions.h"

#include <algorithm>

namespace vl::rt::server {

double SessionVersions::stamp(const QString& sessionId, QJsonObject& notice) {
    notice.insert(QStringLiteral("session_id"), sessionId);
    // This type keeps its own numbering: the session counter is untouched and nothing is inserted,
    // so a notice without a version yields 0.
    if (notice.value(QLatin1String("type")).toString() == QLatin1String("class.board_ui.changed"))
        return notice.value(QLatin1String("version")).toDouble();
    // operator[] creates the entry at 0, so a session's first unnumbered notice gets 1.
    double& last = last_[sessionId];
    const QJsonValue given = notice.value(QLatin1String("version"));
    if (given.isDouble()) {
        // A given version only raises the counter: with the counter at 41, a given 3 leaves it at
        // 41, so the next unnumbered notice gets 42.
        last = std::max(last, given.toDouble());
        return given.toDouble();
    }
    last += 1;
    notice.insert(QStringLiteral("version"), last);
    return last;
}

} // namespace vl::rt::server
