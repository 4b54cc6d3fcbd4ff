#pragma once
// The one way the school announces a change of a live class session on the control channel.
// Commands call it once they changed something; whoever carries the control channel plugs in the
// sinks, which number each notice in its session and send it to the session's watchers, or to one
// sign-in session of one account. Without sinks notices go nowhere (a school without a control
// channel).
#include <QJsonObject>
#include <QString>
#include <functional>

namespace vl::dev {

class SessionNotices {
public:
    using Sink = std::function<void(const QString& sessionId, const QJsonObject& notice)>;
    // `signInKey` is the hex SHA-256 of the sign-in session's token (never the token).
    using SignInSink = std::function<void(const QString& signInKey, const QJsonObject& notice)>;
    using AccountSink = std::function<void(const QString& accountId, const QJsonObject& notice)>;

    void setSink(Sink sink) { sink_ = std::move(sink); }
    void setTargetSinks(SignInSink signIn, AccountSink account) {
        signInSink_ = std::move(signIn);
        accountSink_ = std::move(account);
    }

    // Sends `notice` (a JSON object with its `type`) to the watchers of `sessionId`; the sink adds
    // `session_id` and `version`.
    void publish(const QString& sessionId, const QJsonObject& notice) const;

    // The room of the session was locked or unlocked.
    void roomLockChanged(const QString& sessionId, bool locked) const;
    // The class microphone policy of the session changed.
    void micPolicyChanged(const QString& sessionId) const;
    // Someone knocked, left the lobby or was let in.
    void lobbyChanged(const QString& sessionId) const;
    // What the session record shows changed (who is present, how many wait).
    void sessionChanged(const QString& sessionId) const;
    // The session ended (`reason`: TEACHER, AUTO, NEXT_SESSION).
    void sessionEnded(const QString& sessionId, const QString& reason) const;
    // The sign-in session `signInKey` lost its place in the room to the machine `deviceLabel`.
    void deviceSuperseded(const QString& sessionId, const QString& signInKey, const QString& deviceLabel) const;
    // A student of the session was let in from the lobby.
    void admitted(const QString& sessionId, const QString& accountId, const QString& entryId) const;

private:
    Sink sink_;
    SignInSink signInSink_;
    AccountSink accountSink_;
};

} // namespace vl::dev
