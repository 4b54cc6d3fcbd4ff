#pragma once
// The last accepted `version` of every watched session: a message that is not newer is dropped.
#include "rt/rt_message.h"

#include <QHash>
#include <QString>

namespace vl::rt {

class VersionFloors {
public:
    // True when `message` may be delivered; remembers its version. Messages without a session or
    // a numeric version always pass; `class.board_ui.changed` has its own numbering and is exempt.
    bool admit(const RtMessage& message);
    // Forgets the session's floor (when the session is no longer watched).
    void forget(const QString& sessionId);
    std::optional<double> floorOf(const QString& sessionId) const;

private:
    QHash<QString, double> floors_;
};

} // namespace vl::rt
