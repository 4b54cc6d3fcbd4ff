#pragma once
// The devserver's test-control API as tests use it: each call is one HTTP request to
// /edu/_control/…, answered synchronously (the event loop runs while waiting).
#include "tests/support/dev_server_process.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QString>
#include <optional>

namespace vl::testing {

class DevServerControl {
public:
    // `server` must be started and outlive this object.
    explicit DevServerControl(const DevServerProcess& server);

    // Server clock.
    bool setClock(qint64 wallMs);
    bool shiftClock(qint64 deltaMs);
    bool resetClock();
    // The server's wall clock now, or nullopt.
    std::optional<qint64> serverNow();

    // Failures planted per operation name ("*" for every operation). `times` < 0: until cleared.
    bool delay(const QString& operation, qint64 ms, int times = -1);
    bool hold(const QString& operation, int times = -1);
    // The request runs when it arrives; its answer is kept until released (so it may carry state
    // that later requests have changed meanwhile).
    bool holdAnswer(const QString& operation, int times = -1);
    bool failWithStatus(const QString& operation, int status, int times = -1);
    bool failWithError(const QString& operation, const QString& code, const QString& reason = {},
                       const QJsonObject& extensions = {}, int times = -1);
    bool dropConnection(const QString& operation, int times = -1);
    // Any rule in the control API's form: {"operation", "delayMs"?, "hold"? | "holdAnswer"?, "status"?, "error"?,
    // "drop"?, "times"?}.
    bool setFault(const QJsonObject& rule);
    bool clearFaults(const QString& operation = {});

    // Waits (on the server) until `count` requests (or answers) of `operation` (any operation when
    // empty) are held.
    bool waitUntilHeld(const QString& operation, int count = 1, int timeoutMs = 10'000);
    // Releases the held requests and answers of `operation` (all when empty); the number released, or -1.
    int release(const QString& operation = {});

    // Ends the account's sessions (or the one on the machine with `deviceKey`) with `reason`
    // (a SignedOutReason such as "PASSWORD_RESET"); the number ended, or -1.
    int revokeSessions(const QString& username, const QString& reason, const QString& deviceKey = {});
    // Makes the sessions expire on their next use; the number, or -1.
    int expireSessions(const QString& username, const QString& deviceKey = {});

    // Pre-signed storage, as the school API's resolvers hand it out. An upload target is
    // {"putUrl", "putHeaders": ["Name: value", …], "expiresAt"}; a download URL is a URL text.
    std::optional<QJsonObject> uploadTarget(const QString& key, const QString& contentType, const QString& sha256 = {},
                                            qint64 size = 0);
    std::optional<QString> downloadUrl(const QString& key, qint64 ttlMs = 0);

    // Request log entries after `afterId`, oldest first (see devserver/control/request_log.h).
    QJsonArray log(quint64 afterId = 0);
    bool clearLog();

    // The control channel (see devserver/control/rt_control.h). `username` names one account of
    // the demo school; empty means every connection where that is allowed.
    // Sends `notice` to the connections watching `sessionId`; its version, or nullopt.
    std::optional<double> rtNotice(const QString& sessionId, const QJsonObject& notice);
    // Sends `notice` to every connection of the account.
    bool rtNoticeToAccount(const QString& username, const QJsonObject& notice);
    bool setRtBusHealthy(bool healthy);
    // New connections are closed with 4503 for `ms` milliseconds (0 ends a refusal).
    bool refuseRtConnections(qint64 ms);
    // Closes every connection (or the account's) with `code` and `reason`; how many, or -1.
    int closeRtConnections(int code, const QString& reason = {}, const QString& username = {});
    // Open connections now, or -1.
    int rtConnectionCount();
    // Frames logged after `afterSeq`, oldest first: {"seq","atMs","connection","accountId","kind",
    // "text", and for "close" "code","byServer"}.
    QJsonArray rtFrames(quint64 afterSeq = 0);
    bool clearRtFrames();

    // The media stand-in (see devserver/media/media_control.h). A class session's media room is
    // named by its session id; identities are account ids.
    // Every room with its participants, tracks and subscriptions ({"rooms":[…]}), or nullopt.
    std::optional<QJsonArray> mediaRooms();
    // Adds a participant played by the school: the student `username` of the session's class, or
    // (empty user name) a visitor called `fullName`; its identity, or empty.
    QString mediaAddParticipant(const QString& sessionId, const QString& username, const QString& fullName = {},
                                bool camera = true, bool mic = true);
    // A scripted participant leaves on its own (a connected one is removed); whether it was there.
    bool mediaRemoveParticipant(const QString& sessionId, const QString& identity);
    // Sends the participant a leave for PARTICIPANT_REMOVED; whether it was there.
    bool mediaKickParticipant(const QString& sessionId, const QString& identity);
    // Sends everyone a leave for ROOM_DELETED; whether the room existed.
    bool mediaDeleteRoom(const QString& sessionId);
    // Voice level 0..1 of the participant (0 stops speaking).
    bool mediaSpeak(const QString& sessionId, const QString& identity, double level);
    // EXCELLENT, GOOD, POOR or LOST; `loss` 0..1 of what everyone receives from it (< 0: the quality's own).
    bool mediaSetQuality(const QString& sessionId, const QString& identity, const QString& quality, double loss = -1);
    // Drops the identity's signal connections and refuses its new ones for `seconds`; how many, or -1.
    int mediaDropSignal(const QString& identity, double seconds);
    // The next signalling connection is refused with `status` before the upgrade.
    bool mediaRefuseNext(int status = 401);

    // School, storage, clock, rules, holds, logs and the control channel's test state back to the start.
    bool reset();

    // One control request; the answer's JSON when it was a 200, else nullopt (see errorString()).
    std::optional<QJsonObject> call(const QByteArray& method, const QString& name, const QJsonObject& body = {},
                                    int timeoutMs = 30'000);
    QString errorString() const { return error_; }

private:
    bool fault(QJsonObject rule, int times);

    const DevServerProcess& server_;
    QNetworkAccessManager nam_;
    QString error_;
};

} // namespace vl::testing
