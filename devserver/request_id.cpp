/*
 * Validates and issues request ids, and keeps the first answer of each command so it can be given
 * again. CommandAnswers pairs a hash from key to answer with a deque of keys in insertion order.
 * Each entry is stamped with the current monotonic time when it is appended, so the front of the
 * deque is the oldest, and both expiry and eviction work from the front. Callers derive a key with
 * keyOf, ask find before running a command, and call keep with its answer afterwards.
 */
#include "devserver/request_id.h"

#include <QCryptographicHash>
#include <QUuid>

namespace vl::devserver {

bool isValidRequestId(QByteArrayView id) {
    if (id.size() < 8 || id.size() > 128) return false;
    for (char c : id) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                        c == '_' || c == ':' || c == '-';
        if (!ok) return false;
    }
    return true;
}

QByteArray newRequestId() {
    return QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
}

QByteArray requestIdFor(const QByteArray& incoming, const std::function<QByteArray()>& fresh) {
    return isValidRequestId(incoming) ? incoming : fresh();
}

} // namespace vl::devserver

namespace vl::devserver {

// A capacity of zero or less is raised to 1, so keep has room for at least one answer.
CommandAnswers::CommandAnswers(const Clock& clock, qsizetype capacity, qint64 keepMs)
    : clock_(clock), capacity_(qMax<qsizetype>(1, capacity)), keepMs_(keepMs) {}

QByteArray CommandAnswers::keyOf(const QString& sessionToken, const QString& deviceKey, const QByteArray& requestId) {
    if (!isValidRequestId(requestId) || (sessionToken.isEmpty() && deviceKey.isEmpty())) return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Each part with its length, so no two different triples give the same bytes.
    for (const QByteArray& part : {sessionToken.toUtf8(), deviceKey.toUtf8(), requestId}) {
        hash.addData(QByteArray::number(part.size()) + ':');
        hash.addData(part);
    }
    return hash.result();
}

void CommandAnswers::forgetExpired(qint64 nowMs) {
    while (!order_.empty()) {
        const auto it = answers_.constFind(order_.front());
        // Stops at the first key that is still young. An entry exactly keepMs old counts as
        // expired: with keepMs 60000, an answer kept at time 0 is gone at 60000.
        if (it != answers_.cend() && nowMs - it->atMs < keepMs_) break;
        answers_.remove(order_.front());
        order_.pop_front();
    }
}

std::optional<HttpResponse> CommandAnswers::find(const QByteArray& key) {
    forgetExpired(clock_.monotonicMs());
    const auto it = answers_.constFind(key);
    if (key.isEmpty() || it == answers_.cend()) return std::nullopt;
    return it->answer;
}

void CommandAnswers::keep(const QByteArray& key, const HttpResponse& answer) {
    const qint64 now = clock_.monotonicMs();
    forgetExpired(now);
    if (key.isEmpty() || answers_.contains(key)) return;
    while (answers_.size() >= capacity_ && !order_.empty()) {
        answers_.remove(order_.front());
        order_.pop_front();
    }
    answers_.insert(key, Kept{now, answer});
    order_.push_back(key);
}

void CommandAnswers::clear() {
    answers_.clear();
    order_.clear();
}

} // namespace vl::devserver
