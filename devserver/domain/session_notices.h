#pragma once
// The one way the school announces a change of a live class session on the control channel.
// Commands call it once they changed something; whoever carries the control channel plugs in the
// sink, which numbers each notice in its session and sends it to the session's watchers. Without a
// sink notices go nowhere (a school without a control channel).
#include <QJsonObject>
#include <QString>
#include <functional>

namespace vl::dev {

class SessionNotices {
public:
    using Sink = std::function<void(const QString& sessionId, const QJsonObject& notice)>;

    void setSink(Sink sink) { sink_ = std::move(sink); }

    // Sends `notice` (a JSON object with its `type`) to the watchers of `sessionId`; the sink adds
    // `session_id` and `version`.
    void publish(const QString& sessionId, const QJsonObject& notice) const;

    // The room of the session was locked or unlocked.
    void roomLockChanged(const QString& sessionId, bool locked) const;
    // The class microphone policy of the session changed.
    void micPolicyChanged(const QString& sessionId) const;

private:
    Sink sink_;
};

} // namespace vl::dev
