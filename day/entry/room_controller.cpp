#include "day/entry/room_controller.h"

#include "app/api/cache/cached_api_client.h"
#include "app/frame/router.h"
#include "app/frame/window_storage.h"
#include "day/entry/room_check_controller.h"
#include "day/entry/room_entry_reads.h"
#include "day/join/join_rules.h"
#include "day/my_day/card_session.h"
#include "day/my_day/enter_lesson.h"

#include <stdexcept>

namespace vl::day {

RoomController::RoomController(RoomSetup setup, QObject* parent) : QObject(parent), setup_(std::move(setup)) {
    if (!setup_.api || !setup_.router || !setup_.windowStorage || !setup_.joins || setup_.subjectId.isEmpty())
        throw std::invalid_argument("the room needs its services and a subject");
    ready_ = setup_.joins->find(setup_.subjectId).has_value();
    readName();
    if (!ready_) requestToken();
}

void RoomController::readName() {
    QJsonObject variables{{QStringLiteral("subjectId"), setup_.subjectId}};
    const std::optional<QString> sessionId =
        cardSessionIdFor(setup_.windowStorage->value(QString::fromLatin1(kCardSessionKey)), setup_.subjectId);
    if (sessionId) variables.insert(QStringLiteral("sessionId"), *sessionId);
    setup_.api->query(QStringLiteral("ClassroomRoomEntry"), variables, api::cache::FetchPolicy::CacheFirst, this,
                      [this](const api::cache::QueryAnswer& answer) {
                          if (!answer.ok()) return;
                          heading_ = entrySubject(answer.data.value(QStringLiteral("roomEntry")).toObject());
                          emit changed();
                      });
}

void RoomController::requestToken() {
    QJsonObject variables{{QStringLiteral("subjectId"), setup_.subjectId}, {QStringLiteral("switchDevice"), false}};
    const std::optional<QString> sessionId =
        cardSessionIdFor(setup_.windowStorage->value(QString::fromLatin1(kCardSessionKey)), setup_.subjectId);
    if (sessionId) variables.insert(QStringLiteral("sessionId"), *sessionId);
    setup_.api->mutate(QStringLiteral("ClassroomJoinSession"), variables, this, [this](const api::ApiResult& result) {
        if (left_) return;
        const JoinOutcome outcome = joinOutcome(result, heading_);
        if (outcome.kind == JoinOutcome::Kind::Token) {
            setup_.joins->store(setup_.subjectId, RoomJoin{outcome.url, outcome.token, outcome.session});
            ready_ = true;
            emit changed();
            return;
        }
        // The room check asks again and shows the question, the flash or the error.
        left_ = true;
        setup_.router->replace(roomCheckAddress(setup_.subjectId));
    });
}

void RoomController::leave() {
    if (left_) return;
    left_ = true;
    setup_.joins->drop(setup_.subjectId);
    setup_.router->replace(QStringLiteral("/"));
}

} // namespace vl::day
