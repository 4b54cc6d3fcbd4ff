#pragma once
// Request ids: a valid id sent by the client is kept and echoed, so one id finds the whole log
// chain; any other request gets a fresh one. The answers of commands are kept per id, so a command
// that arrives again with the same id (a connection resent it) is answered, not run again.
#include "common/clock.h"
#include "common/http/http_response.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <deque>
#include <functional>
#include <optional>

namespace vl::devserver {

// 8 to 128 characters, each an ASCII letter, a digit or one of "._:-".
bool isValidRequestId(QByteArrayView id);

// A random UUID, without braces.
QByteArray newRequestId();

// `incoming` when it is valid, else `fresh()`.
QByteArray requestIdFor(const QByteArray& incoming, const std::function<QByteArray()>& fresh = newRequestId);

// The first answer of each command, by sender and request id, for a bounded time and number.
class CommandAnswers {
public:
    static constexpr qsizetype kDefaultCapacity = 2000;
    static constexpr qint64 kDefaultKeepMs = 10 * 60'000;

    explicit CommandAnswers(const Clock& clock, qsizetype capacity = kDefaultCapacity, qint64 keepMs = kDefaultKeepMs);

    // The key of a command sent with `requestId` (as the client sent it) under these credentials:
    // a digest of the session token, the device key and the id, so that an answer is only ever
    // given again to the sender that asked for it. Empty (nothing is kept) for an id that is not
    // valid, or a request that carries neither a session token nor a device key.
    static QByteArray keyOf(const QString& sessionToken, const QString& deviceKey, const QByteArray& requestId);

    // The answer kept for `key`, unless it is older than the keeping time.
    std::optional<HttpResponse> find(const QByteArray& key);
    // Keeps `answer` for `key`; an answer already kept for it stays. The oldest go first when full.
    void keep(const QByteArray& key, const HttpResponse& answer);
    void clear();
    qsizetype size() const { return answers_.size(); }

private:
    struct Kept {
        qint64 atMs = 0;  // monotonic
        HttpResponse answer;
    };
    void forgetExpired(qint64 nowMs);

    const Clock& clock_;
    qsizetype capacity_;
    qint64 keepMs_;
    QHash<QByteArray, Kept> answers_;
    std::deque<QByteArray> order_;  // keys, oldest first
};

} // namespace vl::devserver
