/*
 * Drives the room check screen for one subject. The constructor reads the class's room entry,
 * reusing My Day's cached read when it names this subject and is fresh enough, and an entry that
 * is not OPEN sends the window home with a flash. Once the entry is ready, a one-shot timer arms
 * the join button. join() and switchDevice() both go through ask(), which posts a window claim,
 * sends ClassroomJoinSession and starts a guard timer. The attempt_ counter is bumped by the
 * guard, by ask() and by home(), so an answer from an earlier attempt is dropped; left_ records
 * that the screen has routed away.
 */
#include "day/entry/room_check_controller.h"

#include "app/api/api_error.h"
#include "app/api/cache/cached_api_client.h"
#include "app/frame/router.h"
#include "app/frame/window_storage.h"
#include "common/clock.h"
#include "common/school_time.h"
#include "common/timer.h"
#include "day/entry/room_entry_reads.h"
#include "day/entry/window_claims.h"
#include "day/join/join_link_store.h"
#include "day/join/join_rules.h"
#include "day/my_day/card_session.h"
#include "text/text_table.h"

#include <QUrl>
#include "common/required.h"

#include <stdexcept>

namespace vl::day {
// Percent-encodes the subject id so that a reserved character in it stays inside one path segment;
// for example "a b" becomes "/lop/a%20b".
QString roomAddress(const QString& subjectId) {
    return QStringLiteral("/lop/") + QString::fromLatin1(QUrl::toPercentEncoding(subjectId));
}

// Each collaborator goes through required(), so a missing one fails here rather than at its first
// use later.
RoomCheckController::RoomCheckController(RoomCheckSetup setup, QObject* parent)
    : QObject(parent), setup_(std::move(setup)) {
    required(setup_.api, "the room check", "the API client");
    required(setup_.store, "the room check", "the application store");
    required(setup_.router, "the room check", "the router");
    required(setup_.windowStorage, "the room check", "the window's storage");
    required(setup_.joins, "the room check", "the window's room joins");
    required(setup_.claims, "the room check", "the window's claims");
    required(setup_.texts, "the room check", "texts");
    required(setup_.clock, "the room check", "a clock");
    required(setup_.timers, "the room check", "timers");
    // An empty subject is refused with std::invalid_argument, since the query variables and the
    // room address would name no class.
    if (setup_.subjectId.isEmpty()) throw std::invalid_argument("the room check needs a subject");
    // The arm timer only sets armed_. join() reads that flag, so presses before the timer fires
    // are ignored, not queued.
    arm_ = setup_.timers->create([this] {
        armed_ = true;
        emit changed();
    });
    wait_ = setup_.timers->create([this] {
        // No answer in time: the press ends in the network error; a late answer is dropped.
        ++attempt_;
        // joining_ is cleared here because the answer callback, which would normally clear it, now
        // returns early on the attempt check.
        joining_ = false;
        // While the other-device question is open, the timeout shows inside it as a failed switch;
        // otherwise it becomes the same "network" error an unreachable server gives.
        if (switchOpen_) switchFailed_ = true;
        else joinError_ = QStringLiteral("network");
        emit changed();
    });
    // The read uses the cache only when the store's entered subject is this one and is under
    // kEntryFreshMs old. For example, entered at 1000 ms and now 15999 ms gives 14999 < 15000, so
    // CacheFirst is used; at 16000 ms it goes to the network.
    const std::optional<frame::EnteredSubject>& entered = setup_.store->entered();
    read(entered && entered->subjectId == setup_.subjectId &&
         setup_.clock->wallMs() - entered->atMs < kEntryFreshMs);
}

RoomCheckController::~RoomCheckController() = default;

// Builds the variables from the card session kept in window storage together with the subject, so
// the entry read and the join name the same class session.
QJsonObject RoomCheckController::entryVariables() const {
    return day::entryVariables(setup_.windowStorage->value(QString::fromLatin1(kCardSessionKey)), setup_.subjectId);
}

// Resets to Loading and clears armed_ before asking, so a reload never leaves an armed button over
// a stale entry.
void RoomCheckController::read(bool fresh) {
    load_ = Load::Loading;
    armed_ = false;
    emit changed();
    setup_.api->query(QStringLiteral("ClassroomRoomEntry"), entryVariables(),
                      fresh ? api::cache::FetchPolicy::CacheFirst : api::cache::FetchPolicy::NetworkOnly, this,
                      [this](const api::cache::QueryAnswer& answer) {
                          // A room-forbidden refusal goes home with its flash at once, before the
                          // generic failure check would turn it into an on-screen error.
                          if (answer.error && api::isRoomForbidden(*answer.error)) {
                              home(textFlash(setup_.texts->t(QStringLiteral("s18.flash.forbidden"))));
                              return;
                          }
                          // Any other failure stays on this screen as Error, which is the only
                          // state reload() accepts.
                          if (!answer.ok()) {
                              load_ = Load::Error;
                              emit changed();
                              return;
                          }
                          const QJsonValue entry = answer.data.value(QStringLiteral("roomEntry"));
                          // An answer that carries no roomEntry object sends the window home
                          // without a flash.
                          if (!entry.isObject()) {
                              home(std::nullopt);
                              return;
                          }
                          entryRead(entry.toObject());
                      });
}

// Any state but OPEN goes home with a flash built from the entry and today's school day. For OPEN,
// the entry is kept, armed_ is cleared again and the arm timer restarts, so a reload re-arms from
// zero.
void RoomCheckController::entryRead(const QJsonObject& entry) {
    if (entry.value(QStringLiteral("state")).toString() != QLatin1String("OPEN")) {
        home(entryFlash(*setup_.texts, entry, schoolDay(setup_.clock->wallMs())));
        return;
    }
    entry_ = entry;
    load_ = Load::Ready;
    armed_ = false;
    arm_->start(kJoinArmMs);
    emit changed();
}

// Prefers the card session's id from the entry variables and falls back to the session named
// inside the room entry. If both are empty, the empty id is still handed to JoinLinkStore.
bool RoomCheckController::isLinkSession() const {
    QString sessionId = entryVariables().value(QStringLiteral("sessionId")).toString();
    if (sessionId.isEmpty())
        sessionId = entry_.value(QStringLiteral("session")).toObject().value(QStringLiteral("id")).toString();
    return JoinLinkStore(*setup_.windowStorage).isLinkSession(sessionId);
}

void RoomCheckController::join() {
    // Ignores a press while loading, before arming, while a join is in flight, or after leaving;
    // this is what turns quick repeated presses into a single request.
    if (load_ != Load::Ready || !armed_ || joining_ || left_) return;
    ask(false);
}

void RoomCheckController::switchDevice() {
    // Valid only while the other-device question is open. The same in-flight and left checks make
    // a double press send one switch.
    if (!switchOpen_ || joining_ || left_) return;
    ask(true);
}

// The attempt number is taken and the guard started before the request, so a timeout can
// invalidate it. The window claim is posted on every attempt, including the automatic re-ask of a
// link session.
void RoomCheckController::ask(bool switching) {
    const quint64 attempt = ++attempt_;
    joining_ = true;
    joinError_.clear();
    switchFailed_ = false;
    wait_->start(kJoinClassWaitMs);
    emit changed();
    QJsonObject variables = entryVariables();
    variables.insert(QStringLiteral("switchDevice"), switching);
    setup_.claims->post(setup_.subjectId);
    setup_.api->mutate(QStringLiteral("ClassroomJoinSession"), variables, this,
                       [this, attempt, switching](const api::ApiResult& result) {
                           if (attempt != attempt_) return;  // the 30 s guard already answered
                           wait_->stop();
                           joining_ = false;
                           const JoinOutcome outcome = joinOutcome(result, entrySubject(entry_));
                           switch (outcome.kind) {
                           case JoinOutcome::Kind::Token:
                               // The token goes only into the window's RoomJoins, keyed by
                               // subject. left_ is set before routing, so no later timeout or
                               // press can send the window home.
                               setup_.joins->store(setup_.subjectId, RoomJoin{outcome.url, outcome.token, outcome.session});
                               switchOpen_ = false;
                               left_ = true;
                               emit changed();
                               setup_.router->replace(roomAddress(setup_.subjectId));
                               return;
                           case JoinOutcome::Kind::OtherDevice:
                               // The label is kept before branching because both switchTitle() and
                               // the yielded notice read it.
                               deviceLabel_ = outcome.deviceLabel;
                               // A link session takes its class back without asking, unless a
                               // newer window of this application has it: then this one gives way.
                               if (!switching && isLinkSession()) {
                                   if (setup_.claims->newerWindowClaimed(setup_.subjectId)) {
                                       left_ = true;
                                       yielded_ = switchedNotice(*setup_.texts, deviceLabel_, true, true);
                                       emit changed();
                                   } else {
                                       // The nested ask() bumps attempt_ and restarts the guard,
                                       // so this answer's attempt is finished and only the
                                       // switch's answer counts.
                                       ask(true);
                                   }
                                   return;
                               }
                               // The switch answered "still on the other device": it did not switch.
                               switchFailed_ = switching;
                               switchOpen_ = true;
                               emit changed();
                               return;
                           case JoinOutcome::Kind::Flash:
                               home(textFlash(setup_.texts->t(outcome.flashKey, outcome.flashParams)));
                               return;
                           case JoinOutcome::Kind::Error:
                               // A link session's own switch has no question open: its error shows as the join's.
                               if (switching && switchOpen_) switchFailed_ = true;
                               else joinError_ = outcome.error;
                               emit changed();
                               return;
                           }
                       });
}

// Does nothing unless the question is open; otherwise it goes home without a flash.
void RoomCheckController::stay() {
    if (!switchOpen_) return;
    home(std::nullopt);
}

// Accepted only after a failed read, and always goes to the network rather than the cache.
void RoomCheckController::reload() {
    if (load_ != Load::Error) return;
    read(false);
}

void RoomCheckController::back() { home(std::nullopt); }

// Runs at most once because of left_. Bumping attempt_ and stopping both timers means no pending
// join answer, timeout or arming acts after the route change. The flash is stored before routing.
void RoomCheckController::home(std::optional<frame::Flash> flash) {
    if (left_) return;
    left_ = true;
    ++attempt_;
    wait_->stop();
    arm_->stop();
    if (flash) setup_.store->setFlash(std::move(flash));
    setup_.router->replace(QStringLiteral("/"));
}

QString RoomCheckController::loadStatus() const {
    switch (load_) {
    case Load::Loading: return QStringLiteral("loading");
    case Load::Ready: return QStringLiteral("ready");
    case Load::Error: return QStringLiteral("error");
    }
    // Reached only for a value outside the three enum cases.
    return {};
}

QString RoomCheckController::heading() const { return entrySubject(entry_); }

// An entry without a teacher object gives an empty name, because missing JSON values convert to an
// empty string.
QString RoomCheckController::teacherName() const {
    return entry_.value(QStringLiteral("teacher")).toObject().value(QStringLiteral("fullName")).toString();
}

QString RoomCheckController::times() const { return entryTimes(entry_); }

QString RoomCheckController::switchTitle() const {
    // An other-device answer without a label uses the device-less text; otherwise the label fills
    // the "device" parameter.
    if (deviceLabel_.isEmpty()) return setup_.texts->t(QStringLiteral("switchGvNoDevice"));
    return setup_.texts->t(QStringLiteral("switchGv"), {{QStringLiteral("device"), deviceLabel_}});
}

} // namespace vl::day
