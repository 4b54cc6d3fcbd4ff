#pragma once
// The server's request log for tests: when, what, which operation, the headers with secrets
// masked, the answer's status and how long it took. Bodies and queries are never kept (they carry
// passwords and URL signatures). Bounded: the oldest entries go first.
#include "common/clock.h"
#include "common/http/http_request.h"

#include <QJsonArray>
#include <QString>
#include <deque>

namespace vl::devserver {

struct RequestLogEntry {
    quint64 id = 0;
    qint64 atMs = 0;  // the server's wall clock when the request arrived
    QByteArray method;
    QByteArray path;  // without the query
    QString operationName;
    HttpHeaders headers;  // masked
    int status = 0;         // 0 while unanswered
    qint64 durationMs = -1; // -1 while unanswered
    bool dropped = false;   // the connection was dropped instead of answered
};

class RequestLog {
public:
    explicit RequestLog(const Clock& clock, qsizetype capacity = 2000);

    // A request that arrived; its answer follows through finish() or drop().
    quint64 begin(const HttpRequestHead& request, const QString& operationName = {});
    void setOperationName(quint64 id, const QString& operationName);
    void finish(quint64 id, int status);
    void drop(quint64 id);
    // A request answered at once, by the server itself (an unknown path, a body too large).
    void record(const HttpRequestHead& request, int status);

    // Entries with an id above `afterId`, oldest first.
    QJsonArray toJson(quint64 afterId = 0) const;
    const std::deque<RequestLogEntry>& entries() const { return entries_; }
    quint64 lastId() const { return nextId_ - 1; }
    void clear() {
        entries_.clear();
        startedMs_.clear();
    }

private:
    RequestLogEntry* find(quint64 id);

    const Clock& clock_;
    qsizetype capacity_;
    std::deque<RequestLogEntry> entries_;
    std::deque<qint64> startedMs_;  // monotonic, parallel to entries_
    quint64 nextId_ = 1;
};

QJsonObject requestLogEntryJson(const RequestLogEntry& entry);

} // namespace vl::devserver
