/*
 * Serves read requests with one PacedRefetch per operation name. Screens register and unregister
 * queries by operation. Requests for unregistered operations are kept in `due_` until a
 * registration runs them once.
 */
#include "rt/read_queue.h"

namespace vl::rt {

PacedReads::PacedReads(TimerFactory& timers, Random& random, qint64 maxMs)
    : timers_(timers), random_(random), maxMs_(maxMs) {}

void PacedReads::registerQuery(const QString& operation, RefetchQuery query) {
    // Re-registering keeps the existing object, so its timer and in-flight state carry over.
    if (auto existing = reads_.value(operation)) {
        existing->setQuery(std::move(query));
    } else {
        reads_.insert(operation, std::make_shared<PacedRefetch>(std::move(query), timers_, random_, maxMs_));
    }
    // A due read runs once, right after registering, whatever timing it was asked with.
    if (due_.removeAll(operation) > 0) reads_.value(operation)->now();
}

void PacedReads::unregisterQuery(const QString& operation) {
    // The removed read is cancelled, then released when `existing` goes out of scope.
    if (auto existing = reads_.take(operation)) existing->cancel();
}

void PacedReads::queueRead(const ReadRequest& request) {
    const std::shared_ptr<PacedRefetch> read = reads_.value(request.operation);
    if (!read) {
        // Duplicate requests for an unregistered operation are kept only once.
        if (!due_.contains(request.operation)) due_.append(request.operation);
        return;
    }
    if (request.timing == ReadTiming::Now) {
        read->now();
    } else {
        read->soon();
    }
}

void PacedReads::cancelAll() {
    for (const auto& read : std::as_const(reads_)) read->cancel();
    due_.clear();
}

// Null for an unknown operation; the pointer is only valid until that operation is unregistered.
PacedRefetch* PacedReads::refetch(const QString& operation) const {
    return reads_.value(operation).get();
}

QStringList PacedReads::due() const {
    return due_;
}

} // namespace vl::rt
