/*
 * Keeps a bounded log of requests as they arrive: id, wall time, method, path, operation name and
 * masked headers. A parallel deque holds each entry's monotonic start time for the duration. begin
 * appends and trims the oldest. finish or drop later settles an entry, found by id. toJson
 * serializes the entries above a given id.
 */
#include "devserver/control/request_log.h"

#include "devserver/control/header_mask.h"

namespace vl::devserver {

// Capacity is raised to at least 1, so the entry begin just added is never trimmed and
// entries_.back() is always valid.
RequestLog::RequestLog(const Clock& clock, qsizetype capacity) : clock_(clock), capacity_(qMax<qsizetype>(1, capacity)) {}

quint64 RequestLog::begin(const HttpRequestHead& request, const QString& operationName) {
    RequestLogEntry entry;
    entry.id = nextId_++;
    entry.atMs = clock_.wallMs();
    entry.method = request.method;
    entry.path = request.path;
    entry.operationName = operationName;
    // Headers are masked when stored, so no secret value is ever held in the log.
    entry.headers = maskedHeaders(request.headers);
    entries_.push_back(std::move(entry));
    startedMs_.push_back(clock_.monotonicMs());
    // Both deques lose their front together, which keeps startedMs_[i] paired with entries_[i].
    while (qsizetype(entries_.size()) > capacity_) {
        entries_.pop_front();
        startedMs_.pop_front();
    }
    return entries_.back().id;
}

RequestLogEntry* RequestLog::find(quint64 id) {
    if (entries_.empty() || id < entries_.front().id || id > entries_.back().id) return nullptr;
    // Ids are consecutive, so the position follows from the first id (clear() keeps that true).
    RequestLogEntry& entry = entries_[std::size_t(id - entries_.front().id)];
    return entry.id == id ? &entry : nullptr;
}

void RequestLog::setOperationName(quint64 id, const QString& operationName) {
    if (RequestLogEntry* entry = find(id)) entry->operationName = operationName;
}

void RequestLog::finish(quint64 id, int status) {
    RequestLogEntry* entry = find(id);
    // Only the first outcome counts: a second finish, or a finish after drop, leaves the entry as
    // it is.
    if (!entry || entry->status != 0 || entry->dropped) return;
    entry->status = status;
    // The duration is the monotonic time since begin, taken from the parallel deque at the same
    // index find used.
    entry->durationMs = clock_.monotonicMs() - startedMs_[std::size_t(id - entries_.front().id)];
}

void RequestLog::drop(quint64 id) {
    RequestLogEntry* entry = find(id);
    if (!entry || entry->status != 0 || entry->dropped) return;
    entry->dropped = true;
    entry->durationMs = clock_.monotonicMs() - startedMs_[std::size_t(id - entries_.front().id)];
}

void RequestLog::record(const HttpRequestHead& request, int status) {
    // begin and finish run at the same monotonic time, so a recorded entry's duration is 0.
    finish(begin(request), status);
}

QJsonArray RequestLog::toJson(quint64 afterId) const {
    QJsonArray out;
    for (const RequestLogEntry& entry : entries_)
        if (entry.id > afterId) out.append(requestLogEntryJson(entry));
    return out;
}

QJsonObject requestLogEntryJson(const RequestLogEntry& entry) {
    QJsonArray headers;
    for (const auto& [name, value] : entry.headers.entries())
        headers.append(QJsonArray{QString::fromLatin1(name), QString::fromUtf8(value)});
    QJsonObject json{{"id", double(entry.id)},
                     {"at", double(entry.atMs)},
                     {"method", QString::fromLatin1(entry.method)},
                     {"path", QString::fromUtf8(entry.path)},
                     {"headers", headers},
                     {"status", entry.status},
                     {"durationMs", double(entry.durationMs)}};
    // An empty operation name is written as JSON null rather than "".
    json.insert("operationName", entry.operationName.isEmpty() ? QJsonValue(QJsonValue::Null)
                                                                : QJsonValue(entry.operationName));
    // "dropped" appears only when true; other entries leave it out.
    if (entry.dropped) json.insert("dropped", true);
    return json;
}

} // namespace vl::devserver
