/*
 * Runs the room screen for one subject. It takes the join stored by the room check, or else asks
 * ClassroomJoinSession itself and sends the window back to the room check on any answer but a
 * token. With a session id, it builds a session channel, a lobby, and (when media rooms are given)
 * live media; the channel's offline state is forwarded to the lobby and the media. Channel
 * messages, media events and session re-reads all lead to one of three exits: leave() to My Day,
 * superseded() to a switched notice after a wait, or linkSessionEnded() to a signed-out report.
 * The flags left_, notice_ and signedOut_ stop later events once an exit is taken.
 */
#include "day/entry/room_controller.h"

#include "app/api/cache/cached_api_client.h"
#include "app/frame/router.h"
#include "app/frame/window_storage.h"
#include "common/clock.h"
#include "common/required.h"
#include "common/timer.h"
#include "day/entry/lobby_controller.h"
#include "day/entry/room_check_controller.h"
#include "day/entry/room_entry_reads.h"
#include "text/tables.h"
#include "day/entry/window_claims.h"
#include "day/join/join_link_store.h"
#include "day/join/join_rules.h"
#include "day/my_day/card_session.h"
#include "day/my_day/enter_lesson.h"
#include "app/frame/app_store.h"
#include "room/live/live_media.h"
#include "room/media/room_connection.h"
#include "rt/rt_client.h"
#include "rt/session_channel.h"

#include <QDebug>
#include <stdexcept>

namespace vl::day {
namespace {

// Matches "teacher" in any case; a reason that is not a string converts to empty and does not
// match.
bool isTeacherReason(const QJsonValue& reason) {
    return reason.toString().compare(QLatin1String("TEACHER"), Qt::CaseInsensitive) == 0;
}

} // namespace

RoomController::RoomController(RoomSetup setup, QObject* parent) : QObject(parent), setup_(std::move(setup)) {
    required(setup_.api, "the room", "the API client");
    required(setup_.router, "the room", "the router");
    required(setup_.windowStorage, "the room", "the window's storage");
    required(setup_.joins, "the room", "the window's joins");
    required(setup_.claims, "the room", "the window's claims");
    // required() also returns the checked reference, and the channel, timers and randomness are
    // kept from it to build the session channel.
    rt::RtClient& client = required(setup_.channel, "the room", "the control channel");
    required(setup_.texts, "the room", "the text table");
    required(setup_.clock, "the room", "a clock");
    TimerFactory& timers = required(setup_.timers, "the room", "timers");
    Random& random = required(setup_.random, "the room", "randomness");
    if (setup_.subjectId.isEmpty()) throw std::invalid_argument("the room needs a subject");

    channel_ = std::make_unique<rt::SessionChannel>(client, timers, random);
    // The null checks matter because this callback can run while the lobby or the media does not
    // exist.
    channel_->setOfflineChanged([this](bool offline) {
        if (lobby_) lobby_->setOffline(offline);
        if (media_) media_->media().setChannelOnline(!offline);
    });
    noticeWait_ = timers.create();
    LobbySetup lobby;
    lobby.api = setup_.api;
    lobby.channel = channel_.get();
    lobby.texts = setup_.texts;
    lobby.clock = setup_.clock;
    lobby.timers = setup_.timers;
    // An admission re-reads the session with nothing to run afterwards, so an end of the class is
    // still noticed.
    lobby.admitted = [this] { readSession([] {}); };
    lobby_ = new LobbyController(std::move(lobby), this);

    // ready_ is true only when the room check already stored a join; otherwise it becomes true
    // when requestToken() gets a token.
    const std::optional<RoomJoin> join = setup_.joins->find(setup_.subjectId);
    ready_ = join.has_value();
    readName();
    if (join) {
        enterSession(join->session);
        startMedia(*join);
    } else {
        requestToken();
    }
}

RoomController::~RoomController() {
    // The media leaves its room first; the lobby re-reads through the session channel: it goes
    // before the channel.
    delete media_;
    media_ = nullptr;
    delete lobby_;
    lobby_ = nullptr;
    channel_.reset();
}

// The read uses CacheFirst, so it can be answered by the room check's earlier read. A failed read
// leaves heading_ empty, and that heading is the name askJoin hands to joinOutcome.
void RoomController::readName() {
    const QJsonObject variables = entryVariables(setup_.windowStorage->value(QString::fromLatin1(kCardSessionKey)), setup_.subjectId);
    setup_.api->query(QStringLiteral("ClassroomRoomEntry"), variables, api::cache::FetchPolicy::CacheFirst, this,
                      [this](const api::cache::QueryAnswer& answer) {
                          if (!answer.ok()) return;
                          heading_ = entrySubject(answer.data.value(QStringLiteral("roomEntry")).toObject());
                          emit changed();
                      });
}

// Always sends switchDevice false, so this screen never pushes another device out on its own. The
// window claim is posted with every ask, just as on the room check.
void RoomController::askJoin(std::function<void(const JoinOutcome& outcome)> done) {
    QJsonObject variables = entryVariables(setup_.windowStorage->value(QString::fromLatin1(kCardSessionKey)), setup_.subjectId);
    variables.insert(QStringLiteral("switchDevice"), false);
    setup_.claims->post(setup_.subjectId);
    setup_.api->mutate(QStringLiteral("ClassroomJoinSession"), variables, this,
                       [this, done = std::move(done)](const api::ApiResult& result) { done(joinOutcome(result, heading_)); });
}

void RoomController::requestToken() {
    askJoin([this](const JoinOutcome& outcome) {
        // An answer that arrives after an exit or a notice is ignored.
        if (left_ || notice_) return;
        if (outcome.kind == JoinOutcome::Kind::Token) {
            const RoomJoin join{outcome.url, outcome.token, outcome.session};
            setup_.joins->store(setup_.subjectId, join);
            ready_ = true;
            enterSession(outcome.session);
            startMedia(join);
            emit changed();
            return;
        }
        // The room check asks again and shows the question, the flash or the error.
        left_ = true;
        // left_ is set first so that no later event acts on a screen that is being replaced.
        setup_.router->replace(roomCheckAddress(setup_.subjectId));
    });
}

void RoomController::enterSession(const QJsonObject& session) {
    sessionId_ = session.value(QStringLiteral("id")).toString();
    // Without a session id, the channel is never entered, the lobby never started and
    // followSession never run; the room can still play media.
    if (sessionId_.isEmpty()) {
        qWarning().noquote() << "[room] the join named no class session; the room does not listen for its notices";
        return;
    }
    // A missing role counts as host; only ASSISTANT is not.
    const bool host = session.value(QStringLiteral("role")).toString() != QLatin1String("ASSISTANT");
    // Registers the session re-read, so a session.changed notice or a reconnection runs
    // readSession, which reports back through settled.
    channel_->refreshOn({QStringLiteral("session.changed")},
                        rt::RefetchQuery([this](std::function<void()> settled) { readSession(std::move(settled)); }));
    lobby_->start(sessionId_);
    rt::SessionChannelHandlers handlers;
    handlers.message = [this](const rt::RtMessage& message) { onMessage(message); };
    // A reconnection's resync re-reads what refreshOn registered (the lobby, the session).
    handlers.resync = [] {};
    // Students who knocked before the session was watched sent notices nobody heard.
    handlers.firstOnline = [this] { lobby_->reread(); };
    channel_->enter(sessionId_, std::move(handlers), host);
    lobby_->setOffline(channel_->offline());
    // Runs on the join's own session, so a class that has already ended is left at once.
    followSession(session);
}

// settled runs whether the read succeeded or not, so the channel's refetch always completes.
void RoomController::readSession(std::function<void()> settled) {
    setup_.api->query(QStringLiteral("ClassroomSession"), {{QStringLiteral("id"), sessionId_}},
                      api::cache::FetchPolicy::NetworkOnly, this,
                      [this, settled = std::move(settled)](const api::cache::QueryAnswer& answer) {
                          if (answer.ok()) followSession(answer.data.value(QStringLiteral("classSession")).toObject());
                          settled();
                      });
}

void RoomController::followSession(const QJsonObject& session) {
    // Only an ENDED status acts; any other status leaves the room as it is.
    if (session.value(QStringLiteral("status")).toString() != QLatin1String("ENDED")) return;
    // A link session whose teacher ended the class signs this window out; any other end of the
    // class leaves the room for My Day.
    if (isLinkSession() && isTeacherReason(session.value(QStringLiteral("endedReason")))) linkSessionEnded();
    else leave();
}

bool RoomController::isLinkSession() const { return JoinLinkStore(*setup_.windowStorage).isLinkSession(sessionId_); }

// Silent after any exit. A superseded notice with no session id applies to whichever session this
// is, whereas session.ended must name this session.
void RoomController::onMessage(const rt::RtMessage& message) {
    if (left_ || notice_ || signedOut_) return;
    if (message.type == QLatin1String("device.superseded")) {
        if (message.sessionId.isEmpty() || message.sessionId == sessionId_) {
            if (media_) media_->media().noticeDecided();
            superseded(message.body.value(QStringLiteral("device_label")).toString());
        }
        return;
    }
    if (message.type == QLatin1String("session.ended") && message.sessionId == sessionId_) {
        if (media_) media_->media().noticeDecided();
        if (isLinkSession() && isTeacherReason(message.body.value(QStringLiteral("reason")))) linkSessionEnded();
        else leave();
    }
}

// Runs at most once. The media is closed, the channel left and the join dropped before the loss is
// reported, so nothing of the room stays active afterwards.
void RoomController::linkSessionEnded() {
    if (signedOut_) return;
    signedOut_ = true;
    if (media_) media_->close();
    channel_->leave();
    setup_.joins->drop(setup_.subjectId);
    // The session-lost handler stores the end, opens the join screen's end screen and signs out.
    setup_.api->reportSessionLost(api::SignedOutReason::SESSION_ENDED);
}

void RoomController::superseded(const QString& deviceLabel) {
    // The channel message and the media's switched event can both arrive; the notice_ and
    // running-wait checks keep the second one from restarting the wait.
    if (notice_ || noticeWait_->isActive()) return;
    // No more token requests and no more notices of this class; the join is gone with the seat.
    left_ = true;
    if (media_) media_->close();
    channel_->leave();
    setup_.joins->drop(setup_.subjectId);
    // The notice is built only after kOtherTabWaitMs, so anotherWindowJoined can see a window that
    // joined in the meantime.
    noticeWait_->setCallback([this, deviceLabel] {
        notice_ = switchedNotice(*setup_.texts, deviceLabel, isLinkSession(),
                                 setup_.claims->anotherWindowJoined(setup_.subjectId));
        emit changed();
    });
    noticeWait_->start(kOtherTabWaitMs);
}

// With a notice shown, it leaves only if that notice offers a way home, even though superseded()
// has already set left_; without a notice, left_ makes it run at most once.
void RoomController::leave() {
    if (notice_) {
        if (!notice_->home) return;
    } else if (left_) {
        return;
    }
    left_ = true;
    if (media_) media_->close();
    channel_->leave();
    setup_.joins->drop(setup_.subjectId);
    setup_.router->replace(QStringLiteral("/"));
}

QVariantList RoomController::mediaList() const {
    // The list holds zero or one element, for QML to instantiate the media's view from.
    if (!media_) return {};
    return {QVariant::fromValue<QObject*>(media_)};
}

void RoomController::startMedia(const RoomJoin& join) {
    // Media starts only when media rooms are given, none is running yet, and the join has a URL;
    // otherwise the room runs without media.
    if (!setup_.mediaRooms || media_ || join.url.isEmpty()) return;
    room::LiveMediaSetup media;
    media.media.rooms = setup_.mediaRooms;
    media.media.clock = setup_.clock;
    media.media.timers = setup_.timers;
    media.media.random = setup_.random;
    media.media.wakeLock = setup_.wakeLock;
    media.media.origin = setup_.origin;
    media.media.language = languageFromSubject(join.session.value(QStringLiteral("language")).toString());
    media.media.askToken = [this](room::TokenReply reply) { askMediaToken(std::move(reply)); };
    media_ = new room::LiveMedia(std::move(media), this);
    room::LiveMediaEvents events;
    // A refreshed token updates the stored join and keeps its session. If nothing is stored, a
    // join with an empty session is created.
    events.tokenArrived = [this](const room::RoomConnection& connection) {
        std::optional<RoomJoin> join = setup_.joins->find(setup_.subjectId);
        RoomJoin updated = join.value_or(RoomJoin{});
        updated.url = connection.url;
        updated.token = connection.token;
        setup_.joins->store(setup_.subjectId, updated);
    };
    events.switched = [this](const QString& label) { superseded(label); };
    // The media room was closed: the session tells how the class ended.
    events.ended = [this] {
        if (left_ || signedOut_) return;
        readSession([this] {
            if (!left_ && !signedOut_) leave();
        });
    };
    events.leaveWithFlash = [this](const QString& flash) {
        if (left_ || signedOut_) return;
        // The flash is stored only when a store exists and the text is not empty; the room is left
        // either way.
        if (setup_.store && !flash.isEmpty()) setup_.store->setFlash(textFlash(flash));
        leave();
    };
    media_->setEvents(std::move(events));
    media_->media().setChannelOnline(!channel_->offline());
    media_->start(room::RoomConnection{join.url, join.token});
    emit changed();
}

// Maps the join outcome onto the media's token answers: "server" becomes serverError, and any
// other error value becomes networkError.
void RoomController::askMediaToken(room::TokenReply reply) {
    askJoin([this, reply = std::move(reply)](const JoinOutcome& outcome) {
                           switch (outcome.kind) {
                           case JoinOutcome::Kind::Token:
                               reply(room::TokenAnswer::token(room::RoomConnection{outcome.url, outcome.token}));
                               return;
                           case JoinOutcome::Kind::OtherDevice:
                               reply(room::TokenAnswer::otherDevice(outcome.deviceLabel));
                               return;
                           case JoinOutcome::Kind::Flash:
                               reply(room::TokenAnswer::refused(setup_.texts->t(outcome.flashKey, outcome.flashParams)));
                               return;
                           case JoinOutcome::Kind::Error:
                               reply(outcome.error == QLatin1String("server") ? room::TokenAnswer::serverError()
                                                                              : room::TokenAnswer::networkError());
                               return;
                           }
                       });
}

} // namespace vl::day
