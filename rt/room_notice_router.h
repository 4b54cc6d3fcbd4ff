#pragma once
// Applies the teacher room's dispatch plans: re-reads go to the room's ReadQueue, notices to the
// parts of the room that take them. Holds the groups version that gates groups re-reads.
#include "rt/room_dispatch.h"

#include <functional>

namespace vl::rt {

class RoomNoticeRouter {
public:
    using RouteSink = std::function<void(RoomRoute route, const RtMessage& message)>;

    RoomNoticeRouter(ReadQueue& reads, std::function<RoomView()> view, RouteSink routes);

    void handle(const RtMessage& message);
    // After a reconnection (the session channel's resync handler).
    void resync();
    // While the control channel is down (the session channel's offline-poll handler).
    void offlinePoll();
    // The session's `groupsVersion` as read by a poll or a resync: catches up missed groups notices.
    void sessionGroupsVersion(qint64 version);
    // The groups store read a version itself.
    void setGroupsVersion(std::optional<qint64> version) { groupsVersion_ = version; }
    std::optional<qint64> groupsVersion() const { return groupsVersion_; }

private:
    void apply(const RoomNoticePlan& plan, const RtMessage& message);

    ReadQueue& reads_;
    std::function<RoomView()> view_;
    RouteSink routes_;
    std::optional<qint64> groupsVersion_;
};

} // namespace vl::rt
