/*
 * Parks requests in arrival order, each with an increasing id, the time it was held and a resume
 * callback. hold appends and tells the listener. release takes the matching requests out of the
 * list, then runs their callbacks in order. count and toJson only read the list.
 */
#include "devserver/control/held_requests.h"

#include <QJsonObject>

namespace vl::devserver {

void HeldRequests::hold(const QString& operation, qint64 sinceMs, Resume resume) {
    held_.push_back(Held{nextId_++, operation, sinceMs, std::move(resume)});
    if (listener_) listener_(operation);
}

int HeldRequests::release(const QString& operation) {
    std::list<Held> released;
    for (auto it = held_.begin(); it != held_.end();) {
        const auto next = std::next(it);
        // The next position is saved first because splice moves the node, and it would then point
        // into released. Splicing moves the callback without copying it.
        if (operation.isEmpty() || it->operation == operation) released.splice(released.end(), held_, it);
        it = next;
    }
    // Taken out first: a resumed request may be held again or release others.
    for (Held& h : released) h.resume();
    return int(released.size());
}

// An empty operation counts every held request, the same rule release uses.
int HeldRequests::count(const QString& operation) const {
    int n = 0;
    for (const Held& h : held_) n += (operation.isEmpty() || h.operation == operation) ? 1 : 0;
    return n;
}

QJsonArray HeldRequests::toJson() const {
    QJsonArray out;
    for (const Held& h : held_)
        out.append(QJsonObject{{"id", double(h.id)}, {"operation", h.operation}, {"since", double(h.sinceMs)}});
    return out;
}

} // namespace vl::devserver
