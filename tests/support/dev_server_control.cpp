/*
 * Turns each control operation into one JSON request through call(), which blocks in a local event
 * loop until the reply arrives or a timeout passes, and yields the answer object only for a 200.
 * The clock, rule, hold, session, storage, log, realtime and media helpers each build a body,
 * leave optional keys out when their argument is empty or negative, and read one field of the
 * answer, falling back to false, -1, an empty value or nullopt when the call failed. Every rule
 * helper ends in fault() and setFault(), so all rules reach the same faults endpoint.
 */
#include "tests/support/dev_server_control.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QTimer>

namespace vl::testing {

DevServerControl::DevServerControl(const DevServerProcess& server) : server_(server) {}

std::optional<QJsonObject> DevServerControl::call(const QByteArray& method, const QString& name,
                                                  const QJsonObject& body, int timeoutMs) {
    QNetworkRequest request(server_.controlUrl(name));
    // The devserver's control endpoints expect the secret it wrote at start; DevServerProcess
    // holds it.
    request.setRawHeader("X-Control-Secret", server_.controlSecret());
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    // A GET carries no body, so `body` is ignored for it; every other method sends the object
    // compactly encoded, an empty object as "{}".
    const QByteArray payload = method == "GET" ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact);
    QNetworkReply* reply = nam_.sendCustomRequest(request, method, payload);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The loop is the timer's context, so the single shot is dropped with the loop once this
    // method returns and cannot quit a later loop.
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    // A reply that has already finished has already emitted finished(), so entering the loop would
    // wait for the whole timeout.
    if (!reply->isFinished()) loop.exec();
    std::optional<QJsonObject> out;
    // Still unfinished after the loop means the timeout quit it; the reply is aborted so it does
    // not go on running after this call has given up.
    if (!reply->isFinished()) {
        error_ = QStringLiteral("%1 %2: no answer within %3 ms").arg(QString::fromLatin1(method), name).arg(timeoutMs);
        reply->abort();
    } else {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray answer = reply->readAll();
        // A 200 whose body is not a JSON object still yields a value (an empty object), so
        // has_value() only tells that the server answered 200.
        if (status == 200) out = QJsonDocument::fromJson(answer).object();
        else error_ = QStringLiteral("%1 %2: %3 %4").arg(QString::fromLatin1(method), name).arg(status).arg(
                 QString::fromUtf8(answer));
    }
    // deleteLater rather than delete, since the reply may still be emitting signals from the abort
    // above.
    reply->deleteLater();
    return out;
}

bool DevServerControl::setClock(qint64 wallMs) {
    // JSON numbers are doubles, which hold whole milliseconds exactly up to 2^53, far beyond any
    // wall clock value.
    return call("POST", "clock", {{"wallMs", double(wallMs)}}).has_value();
}

bool DevServerControl::shiftClock(qint64 deltaMs) {
    return call("POST", "clock", {{"shiftMs", double(deltaMs)}}).has_value();
}

bool DevServerControl::resetClock() {
    return call("POST", "clock", {{"reset", true}}).has_value();
}

std::optional<qint64> DevServerControl::serverNow() {
    const auto answer = call("GET", "clock");
    if (!answer) return std::nullopt;
    // A missing "wallMs" reads as 0, so a 200 without that field gives 0 rather than nullopt.
    return qint64(answer->value("wallMs").toDouble());
}

bool DevServerControl::fault(QJsonObject rule, int times) {
    // A negative `times` leaves the key out, which the header describes as lasting until cleared;
    // 0 is sent as 0.
    if (times >= 0) rule.insert("times", times);
    return setFault(rule);
}

bool DevServerControl::delay(const QString& operation, qint64 ms, int times) {
    return fault({{"operation", operation}, {"delayMs", double(ms)}}, times);
}

bool DevServerControl::hold(const QString& operation, int times) {
    return fault({{"operation", operation}, {"hold", true}}, times);
}

bool DevServerControl::holdAnswer(const QString& operation, int times) {
    return fault({{"operation", operation}, {"holdAnswer", true}}, times);
}

bool DevServerControl::failWithStatus(const QString& operation, int status, int times) {
    return fault({{"operation", operation}, {"status", status}}, times);
}

bool DevServerControl::failWithError(const QString& operation, const QString& code, const QString& reason,
                                     const QJsonObject& extensions, int times) {
    QJsonObject error{{"code", code}};
    // Empty reason and extensions are omitted rather than sent as empty values.
    if (!reason.isEmpty()) error.insert("reason", reason);
    if (!extensions.isEmpty()) error.insert("extensions", extensions);
    return fault({{"operation", operation}, {"error", error}}, times);
}

bool DevServerControl::dropConnection(const QString& operation, int times) {
    return fault({{"operation", operation}, {"drop", true}}, times);
}

bool DevServerControl::setFault(const QJsonObject& rule) {
    return call("POST", "faults", rule).has_value();
}

bool DevServerControl::clearFaults(const QString& operation) {
    QJsonObject body;
    // An empty operation sends "{}", clearing every rule.
    if (!operation.isEmpty()) body.insert("operation", operation);
    return call("POST", "faults/clear", body).has_value();
}

bool DevServerControl::waitUntilHeld(const QString& operation, int count, int timeoutMs) {
    QJsonObject body{{"count", count}, {"timeoutMs", timeoutMs}};
    if (!operation.isEmpty()) body.insert("operation", operation);
    // The HTTP timeout is the server-side wait plus 15 s, so the server's own "reached": false
    // answer arrives first; for the default 10 000 ms the request may take up to 25 000 ms.
    const auto answer = call("POST", "held/wait", body, timeoutMs + 15'000);
    return answer && answer->value("reached").toBool();
}

int DevServerControl::release(const QString& operation) {
    QJsonObject body;
    if (!operation.isEmpty()) body.insert("operation", operation);
    const auto answer = call("POST", "release", body);
    // A 200 without "released" reads as 0; only a failed call gives -1.
    return answer ? answer->value("released").toInt() : -1;
}

int DevServerControl::revokeSessions(const QString& username, const QString& reason, const QString& deviceKey) {
    QJsonObject body{{"username", username}, {"reason", reason}};
    // Without a device key the body names only the account, so every session of that account is
    // meant.
    if (!deviceKey.isEmpty()) body.insert("deviceKey", deviceKey);
    const auto answer = call("POST", "sessions/revoke", body);
    return answer ? answer->value("ended").toInt() : -1;
}

int DevServerControl::expireSessions(const QString& username, const QString& deviceKey) {
    QJsonObject body{{"username", username}};
    if (!deviceKey.isEmpty()) body.insert("deviceKey", deviceKey);
    const auto answer = call("POST", "sessions/expire", body);
    return answer ? answer->value("expired").toInt() : -1;
}

std::optional<QJsonObject> DevServerControl::uploadTarget(const QString& key, const QString& contentType,
                                                          const QString& sha256, qint64 size) {
    // The size is always sent, 0 by default; the hash only when given.
    QJsonObject body{{"key", key}, {"contentType", contentType}, {"size", double(size)}};
    if (!sha256.isEmpty()) body.insert("sha256", sha256);
    return call("POST", "storage/upload-target", body);
}

std::optional<QString> DevServerControl::downloadUrl(const QString& key, qint64 ttlMs) {
    QJsonObject body{{"key", key}};
    // ttlMs of 0 or less omits the key.
    if (ttlMs > 0) body.insert("ttlMs", double(ttlMs));
    const auto answer = call("POST", "storage/download-url", body);
    if (!answer) return std::nullopt;
    return answer->value("url").toString();
}

QJsonArray DevServerControl::log(quint64 afterId) {
    // An empty array comes back both for no entries and for a failed call.
    const auto answer = call("GET", QStringLiteral("log?after=%1").arg(afterId));
    return answer ? answer->value("entries").toArray() : QJsonArray();
}

bool DevServerControl::clearLog() {
    return call("POST", "log/clear").has_value();
}

std::optional<double> DevServerControl::rtNotice(const QString& sessionId, const QJsonObject& notice) {
    const auto answer = call("POST", "rt/notice", {{"sessionId", sessionId}, {"notice", notice}});
    if (!answer) return std::nullopt;
    // A missing "version" in a 200 reads as 0.
    return answer->value("version").toDouble();
}

bool DevServerControl::rtNoticeToAccount(const QString& username, const QJsonObject& notice) {
    return call("POST", "rt/notice-account", {{"username", username}, {"notice", notice}}).has_value();
}

bool DevServerControl::setRtBusHealthy(bool healthy) {
    return call("POST", "rt/bus", {{"healthy", healthy}}).has_value();
}

bool DevServerControl::refuseRtConnections(qint64 ms) {
    return call("POST", "rt/refuse", {{"ms", double(ms)}}).has_value();
}

int DevServerControl::closeRtConnections(int code, const QString& reason, const QString& username) {
    QJsonObject body{{"code", code}};
    // Empty reason or username are omitted; without a username the close is not limited to one
    // account.
    if (!reason.isEmpty()) body.insert("reason", reason);
    if (!username.isEmpty()) body.insert("username", username);
    const auto answer = call("POST", "rt/close", body);
    return answer ? answer->value("closed").toInt() : -1;
}

std::optional<QJsonArray> DevServerControl::mediaRooms() {
    const auto answer = call("GET", "media/rooms");
    if (!answer) return std::nullopt;
    return answer->value("rooms").toArray();
}

QString DevServerControl::mediaAddParticipant(const QString& sessionId, const QString& username, const QString& fullName,
                                              bool camera, bool mic) {
    QJsonObject body{{"sessionId", sessionId}, {"camera", camera}, {"mic", mic}};
    // A non-empty username wins and fullName is then not sent at all.
    if (!username.isEmpty()) body.insert("username", username);
    else body.insert("fullName", fullName);
    const auto answer = call("POST", "media/participants/add", body);
    return answer ? answer->value("identity").toString() : QString();
}

bool DevServerControl::mediaRemoveParticipant(const QString& sessionId, const QString& identity) {
    const auto answer = call("POST", "media/participants/remove", {{"sessionId", sessionId}, {"identity", identity}});
    return answer && answer->value("removed").toBool();
}

bool DevServerControl::mediaKickParticipant(const QString& sessionId, const QString& identity) {
    // Uses a different endpoint from mediaRemoveParticipant, though both read the same "removed"
    // field.
    const auto answer = call("POST", "media/removeParticipant", {{"sessionId", sessionId}, {"identity", identity}});
    return answer && answer->value("removed").toBool();
}

bool DevServerControl::mediaDeleteRoom(const QString& sessionId) {
    const auto answer = call("POST", "media/deleteRoom", {{"sessionId", sessionId}});
    return answer && answer->value("deleted").toBool();
}

bool DevServerControl::mediaSpeak(const QString& sessionId, const QString& identity, double level) {
    return call("POST", "media/speak", {{"sessionId", sessionId}, {"identity", identity}, {"level", level}}).has_value();
}

bool DevServerControl::mediaSetQuality(const QString& sessionId, const QString& identity, const QString& quality,
                                       double loss) {
    QJsonObject body{{"sessionId", sessionId}, {"identity", identity}, {"quality", quality}};
    // A negative loss is left out; 0 is sent as a real value.
    if (loss >= 0) body.insert("loss", loss);
    return call("POST", "media/quality", body).has_value();
}

int DevServerControl::mediaDropSignal(const QString& identity, double seconds) {
    const auto answer = call("POST", "media/dropSignal", {{"identity", identity}, {"seconds", seconds}});
    return answer ? answer->value("dropped").toInt() : -1;
}

bool DevServerControl::mediaRefuseNext(int status) {
    return call("POST", "media/refuseNext", {{"status", status}}).has_value();
}

int DevServerControl::rtConnectionCount() {
    const auto answer = call("GET", "rt/status");
    return answer ? answer->value("connections").toInt() : -1;
}

QJsonArray DevServerControl::rtFrames(quint64 afterSeq) {
    const auto answer = call("GET", QStringLiteral("rt/frames?after=%1").arg(afterSeq));
    // As with log(), a failed call and an empty frame list both give an empty array.
    return answer ? answer->value("frames").toArray() : QJsonArray();
}

bool DevServerControl::clearRtFrames() {
    return call("POST", "rt/frames/clear").has_value();
}

bool DevServerControl::reset() {
    return call("POST", "reset").has_value();
}

} // namespace vl::testing
