#pragma once
// Per-session notice numbering: every notice of a session gets a version greater than the last.
#include <QHash>
#include <QJsonObject>
#include <QString>

namespace vl::rt::server {

class SessionVersions {
public:
    // Sets `session_id` and, unless the notice brings its own `version` (or has its own numbering,
    // as `class.board_ui.changed`), the session's next version. Returns the notice's version, or 0
    // when it has none.
    double stamp(const QString& sessionId, QJsonObject& notice);
    double current(const QString& sessionId) const { return last_.value(sessionId, 0); }

private:
    QHash<QString, double> last_;
};

} // namespace vl::rt::server
