/*
 * Each notice is planned against the caller's current view, with the groups version replaced by
 * the router's own. Each plan is then applied in a fixed order: any new groups version is recorded
 * first, then every read is queued, then every route goes to the sink with the triggering message.
 * A resync passes an empty message.
 */
#include "rt/room_notice_router.h"

#include "rt/room_operations.h"

namespace vl::rt {

RoomNoticeRouter::RoomNoticeRouter(ReadQueue& reads, std::function<RoomView()> view, RouteSink routes)
    : reads_(reads), view_(std::move(view)), routes_(std::move(routes)) {}

void RoomNoticeRouter::handle(const RtMessage& message) {
    RoomView view = view_ ? view_() : RoomView{};
    // The held version wins over whatever the view supplies, so the gate uses one value.
    view.groupsVersion = groupsVersion_;
    apply(planRoomNotice(message, view), message);
}

void RoomNoticeRouter::resync() {
    apply(resyncPlan(), RtMessage{});
}

void RoomNoticeRouter::offlinePoll() {
    for (const ReadRequest& read : offlinePollReads()) reads_.queueRead(read);
}

void RoomNoticeRouter::sessionGroupsVersion(qint64 version) {
    if (!groupsBehind(groupsVersion_, version)) return;
    groupsVersion_ = version;
    reads_.queueRead({QString::fromLatin1(op::kGroupActivity), ReadTiming::Now});
}

void RoomNoticeRouter::apply(const RoomNoticePlan& plan, const RtMessage& message) {
    if (plan.groupsVersion) groupsVersion_ = plan.groupsVersion;
    for (const ReadRequest& read : plan.reads) reads_.queueRead(read);
    if (!routes_) return;
    for (RoomRoute route : plan.routes) routes_(route, message);
}

} // namespace vl::rt
