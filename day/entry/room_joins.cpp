/*
 * Keeps one RoomJoins per router as a named direct child, made on first use and tied to the
 * router's `changed` signal, so every route change passes the new route to `followRoute`, which
 * clears all joins unless the route is the room check or the room.
 */
#include "day/entry/room_joins.h"

#include "app/frame/router.h"

namespace vl::day {
namespace {
constexpr char kName[] = "velinora.roomJoins";
}

RoomJoins& RoomJoins::of(frame::Router& router) {
    // The name lookup among direct children makes every later call return the same object; the
    // first one is owned by the router.
    if (auto* joins = router.findChild<RoomJoins*>(QLatin1String(kName), Qt::FindDirectChildrenOnly)) return *joins;
    auto* joins = new RoomJoins(&router);
    joins->setObjectName(QLatin1String(kName));
    // With `joins` as the receiver, the connection ends when the joins object is destroyed.
    QObject::connect(&router, &frame::Router::changed, joins, [joins, &router] { joins->followRoute(router.route()); });
    return *joins;
}

void RoomJoins::followRoute(const QString& route) {
    if (route == QLatin1String("roomCheck") || route == QLatin1String("room")) return;
    joins_.clear();
}

std::optional<RoomJoin> RoomJoins::find(const QString& subjectId) const {
    const auto it = joins_.find(subjectId);
    if (it == joins_.end()) return std::nullopt;
    // Returns a copy; later stores or drops do not change it.
    return it->second;
}

} // namespace vl::day
