/*
 * Keeps a teacher's lobby list for one class session and sends admissions. start() makes one
 * cached-then-network read and hooks a paced re-read to the channel's lobby notices. Every answer
 * goes through land(), which replaces the list and emits changed only when the list differs. The
 * getters format that list on demand, and send() runs at most one ClassroomAdmit mutation at a
 * time, tracked by inFlight_, then re-reads and tells the room.
 */
#include "day/entry/lobby_controller.h"

#include "app/api/cache/cached_api_client.h"
#include "common/clock.h"
#include "common/person_names.h"
#include "common/required.h"
#include "common/timer.h"
#include "rt/session_channel.h"
#include "text/text_table.h"

#include <QJsonArray>
#include <QVariantMap>

namespace vl::day {

LobbyController::LobbyController(LobbySetup setup, QObject* parent) : QObject(parent), setup_(std::move(setup)) {
    required(setup_.api, "the lobby", "the API client");
    rt::SessionChannel& channel = required(setup_.channel, "the lobby", "the session channel");
    required(setup_.texts, "the lobby", "the text table");
    required(setup_.clock, "the lobby", "a clock");
    TimerFactory& timers = required(setup_.timers, "the lobby", "timers");
    // The timer only emits changed, so the rows' waited texts are recomputed from the clock
    // without a new read; land() decides when it runs.
    minute_ = timers.create([this] { emit changed(); }, true);
    offline_ = channel.offline();
}

LobbyController::~LobbyController() = default;

void LobbyController::start(const QString& sessionId) {
    // A second start, or one without a session, is ignored, so the channel holds one refetch and
    // the lobby follows one session.
    if (!sessionId_.isEmpty() || sessionId.isEmpty()) return;
    sessionId_ = sessionId;
    refresh_ = &setup_.channel->refreshOn({QStringLiteral("lobby.changed")},
                                  rt::RefetchQuery([this](std::function<void()> settled) { read(std::move(settled)); }));
    // The first read may come from the cache; the network's answer follows.
    setup_.api->query(QStringLiteral("ClassroomLobby"), {{QStringLiteral("sessionId"), sessionId_}},
                      api::cache::FetchPolicy::CacheAndNetwork, this, [this](const api::cache::QueryAnswer& answer) {
                          // With CacheAndNetwork this callback may run twice; land() drops the
                          // second answer when it matches the first.
                          if (answer.ok()) land(answer.data.value(QStringLiteral("lobby")).toArray());
                      });
}

void LobbyController::read(std::function<void()> settled) {
    setup_.api->query(QStringLiteral("ClassroomLobby"), {{QStringLiteral("sessionId"), sessionId_}},
                      api::cache::FetchPolicy::NetworkOnly, this,
                      [this, settled = std::move(settled)](const api::cache::QueryAnswer& answer) {
                          // A failed re-read keeps the list shown; the next notice or resync reads again.
                          if (answer.ok()) land(answer.data.value(QStringLiteral("lobby")).toArray());
                          // settled runs on failure too, so the paced refetch learns the read is
                          // over and can send a read it queued meanwhile.
                          settled();
                      });
}

void LobbyController::land(const QJsonArray& lobby) {
    std::vector<LobbyItem> items = lobbyItems(lobby);
    // An unchanged list emits nothing, so the cache-then-network pair and repeated re-reads do not
    // redraw the rows.
    if (items == items_) return;
    items_ = std::move(items);
    if (items_.empty()) minute_->stop();
    else if (!minute_->isActive()) minute_->start(kLobbyMinuteMs);
    emit changed();
}

void LobbyController::reread() {
    if (refresh_) refresh_->now();
}

QString LobbyController::pillText() const { return lobbyPillText(*setup_.texts, waiting()); }
QString LobbyController::pillAction() const { return lobbyPillAction(*setup_.texts, waiting()); }

QVariantList LobbyController::rows() const {
    const qint64 now = setup_.clock->wallMs();
    QVariantList rows;
    for (const LobbyItem& item : items_) {
        rows.append(QVariantMap{
            {QStringLiteral("id"), item.id},
            {QStringLiteral("fullName"), item.fullName},
            {QStringLiteral("initials"), nameInitials(item.fullName)},
            {QStringLiteral("waited"), waitedText(*setup_.texts, item.requestedAt, now)},
            {QStringLiteral("otherDevice"), item.otherDevice},
            {QStringLiteral("leftApp"), item.leftAt ? leftAppText(*setup_.texts, *item.leftAt) : QString()},
            {QStringLiteral("admitting"), inFlight_.contains(item.id)},
        });
    }
    return rows;
}

bool LobbyController::admitShown() { return send(lobbyIds(items_), true); }

bool LobbyController::admit(const QString& entryId) {
    for (const LobbyItem& item : items_)
        if (item.id == entryId) return send({entryId}, false);
    return false;
}

void LobbyController::clearError() {
    if (error_.isEmpty()) return;
    error_.clear();
    emit changed();
}

bool LobbyController::send(const QStringList& ids, bool fromPill) {
    // One admission at a time, and none while the control channel is down.
    if (ids.isEmpty() || admitting() || offline_) return false;
    // inFlight_ is set before the mutation goes out, so admitting() and the rows' flag turn true
    // at once and any other admit fails the guard above.
    inFlight_ = ids;
    error_.clear();
    emit changed();
    setup_.api->mutate(QStringLiteral("ClassroomAdmit"),
                       {{QStringLiteral("sessionId"), sessionId_}, {QStringLiteral("entryIds"), QJsonArray::fromStringList(ids)}},
                       this, [this, fromPill](const api::ApiResult& result) {
                           inFlight_.clear();
                           if (!result.ok()) {
                               error_ = setup_.texts->t(QStringLiteral("admitErr"));
                               emit changed();
                               // Only the pill opens the pop-up; a row's failure shows in the
                               // pop-up the row is already in.
                               if (fromPill) emit showPopup();
                               return;
                           }
                           emit changed();
                           // On success the lobby is re-read through the paced refetch's now(), so
                           // admitted students leave the list without waiting for a notice.
                           reread();
                           if (setup_.admitted) setup_.admitted();
                       });
    return true;
}

void LobbyController::setOffline(bool offline) {
    if (offline_ == offline) return;
    offline_ = offline;
    emit changed();
}

} // namespace vl::day
