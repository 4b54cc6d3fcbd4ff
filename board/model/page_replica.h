#pragma once
// One device's copy of a page: the state in server order plus this device's own ops not yet
// confirmed, re-applied on top of every foreign op on the same object so that devices converge.
#include "board/model/apply_op.h"

#include <QSet>
#include <QString>
#include <cstdint>
#include <vector>

namespace vl::board {

// Objects an op touches on `page` (every object for a full clear); page-level ops touch none.
QSet<QString> touchedIds(const pb::Op& op, const PageState& page);

// Applies the part of `op` that concerns object `id` only.
void applyOpToObject(PageState& page, const pb::Op& op, const QString& id, const ApplyContext& context = {});

class PageReplica {
public:
    explicit PageReplica(PageState confirmed = {});

    // What this device shows: the confirmed state with the pending own ops on top.
    const PageState& view() const { return view_; }
    // The state in server order.
    const PageState& confirmed() const { return confirmed_; }
    std::size_t pendingCount() const { return pending_.size(); }
    // The own ops not yet confirmed, oldest first.
    std::vector<pb::Op> pendingOps() const;

    // This device's op, applied at once; `op.op_id` identifies its echo or rejection.
    PageChange local(const pb::Op& op, const ApplyContext& context = {});
    // An op from the log in seq order: a foreign op, or this device's echo (recognised by op id;
    // the echo may be the server's canonical form). Returns the objects whose shown state was rebuilt.
    QSet<QString> remote(std::uint64_t seq, const pb::Op& op, const ApplyContext& context = {});
    // The server refused a pending own op: it is dropped and its objects rebuilt.
    QSet<QString> reject(const QString& opId);

private:
    struct Pending {
        pb::Op op;
        ApplyContext context;
    };
    void rebuild(const QSet<QString>& ids);
    void rebuildPageFields();

    PageState confirmed_;
    PageState view_;
    std::vector<Pending> pending_;
};

} // namespace vl::board
