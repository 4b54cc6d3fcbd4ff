/*
 * Runs the join-link screen as a sequence of steps. `start` reads the link from the window's
 * storage and shows SignedOut for an ended link or fails an invalid one; otherwise it calls
 * `checkAccount`. That call asks who is signed in. With nobody signed in it goes straight to
 * `redeem`; otherwise `linkStatus` either redeems or stops at Confirm when the link belongs to
 * another account. `redeemed` keeps the session token and holds briefly, then `goNow` stores the
 * entry and leaves. Each asynchronous answer carries the `attempt_` value from when it was asked,
 * and incrementing `attempt_` (on timeout, a new link or leaving) makes late answers return
 * without effect.
 */
#include "day/join/join_controller.h"

#include "app/api/cache/cached_api_client.h"
#include "common/clock.h"
#include "common/school_time.h"
#include "common/timer.h"
#include "day/my_day/card_session.h"
#include "text/text_table.h"
#include "app/frame/window_storage.h"

#include <QJsonValue>
#include <QPointer>
#include "common/required.h"

#include <stdexcept>

namespace vl::day {
namespace {

// A field that is missing or not a string reads as empty. The callers treat empty as absent.
QString jsonText(const QJsonObject& json, const char* name) {
    const QJsonValue v = json.value(QLatin1String(name));
    return v.isString() ? v.toString() : QString();
}

} // namespace

// `store_` is bound in the initializer list because it is a reference, so its check must come
// before the body runs.
JoinController::JoinController(JoinSetup setup, QObject* parent)
    : QObject(parent), setup_(std::move(setup)),
      store_(required(setup_.windowStorage, "the join screen", "the window's storage")) {
    required(setup_.api, "the join screen", "the API client");
    required(setup_.texts, "the join screen", "texts");
    required(setup_.clock, "the join screen", "a clock");
    required(setup_.timers, "the join screen", "timers");
    // Every hook is called later without a check, so a missing hook is refused here.
    if (!setup_.hooks.deviceInfo || !setup_.hooks.storeToken || !setup_.hooks.go || !setup_.hooks.toSignIn ||
        !setup_.hooks.toMyDay)
        throw std::invalid_argument("the join screen needs its hooks");
    // Incrementing the attempt before failing is what makes an answer that arrives after the
    // timeout drop out at its own attempt check.
    wait_ = setup_.timers->create([this] {
        // The answer did not come in time: a late one is dropped.
        ++attempt_;
        fail(JoinFailure::Network);
    });
    // The hold delays `goNow` so the Entering step, with its role and replaced lines, stays on
    // screen for `go.holdMs`.
    hold_ = setup_.timers->create([this] { goNow(); });
    clockTick_ = setup_.timers->create([this] { emit changed(); }, true);
    // The controller starts as soon as it is built. `changed` is first emitted from inside the
    // constructor.
    start();
}

JoinController::~JoinController() = default;

// An ended link wins over any token: the screen shows why the session ended, and the class it
// entered when that is known.
void JoinController::start() {
    const std::optional<JoinLink> link = store_.link();
    started_ = true;
    if (link && link->ended) {
        if (link->entered) target_ = link->entered->target;
        endReason_ = link->ended->reason;
        endedAt_ = link->ended->at;
        byMe_ = link->ended->byMe;
        setStep(Step::SignedOut);
        return;
    }
    // A missing link and a link without a token both count as an invalid link.
    if (!link || !link->token) {
        fail(JoinFailure::LinkInvalid);
        return;
    }
    token_ = *link->token;
    // The role is read from the token so `roleText` has something to show before the server names
    // a target.
    role_ = joinRoleOfToken(token_);
    // A student's link is not for this application; a malformed token never reaches the server.
    if (!redeemsToken(token_)) {
        fail(JoinFailure::LinkInvalid);
        return;
    }
    checkAccount();
}

void JoinController::checkAccount() {
    // Starting a new attempt makes any answer still pending from an earlier one drop.
    const quint64 attempt = ++attempt_;
    target_.reset();
    linkAccountName_.clear();
    setStep(Step::Entering);
    wait_->start(kJoinWaitMs);
    setup_.api->query(QStringLiteral("ClassroomMe"), {}, api::cache::FetchPolicy::CacheFirst, this,
                      [this, attempt](const api::cache::QueryAnswer& answer) {
                          // Stale answers, from before a timeout or a restart, are ignored.
                          if (attempt != attempt_) return;
                          if (!answer.ok()) {
                              wait_->stop();
                              // A failed answer without an error object counts as a server
                              // failure.
                              fail(answer.error ? joinRefusal(*answer.error).failure : JoinFailure::Server);
                              return;
                          }
                          const QJsonObject me = answer.data.value(QStringLiteral("me")).toObject();
                          const QString viewerId = jsonText(me, "id");
                          if (viewerId.isEmpty()) {
                              redeem();  // no one is signed in: nothing is replaced
                              return;
                          }
                          // The same attempt carries into `linkStatus`, and `wait_` keeps running
                          // across both queries, so one timeout covers the whole check.
                          linkStatus(attempt, viewerId, jsonText(me, "fullName"));
                      });
}

void JoinController::linkStatus(quint64 attempt, const QString& viewerId, const QString& viewerName) {
    // NetworkOnly, because the link's owner must be checked freshly each time.
    setup_.api->query(
        QStringLiteral("ClassroomJoinLinkStatus"), QJsonObject{{QStringLiteral("token"), token_}},
        api::cache::FetchPolicy::NetworkOnly, this, [this, attempt, viewerId, viewerName](const api::cache::QueryAnswer& answer) {
            if (attempt != attempt_) return;
            if (!answer.ok()) {
                wait_->stop();
                if (!answer.error) {
                    fail(JoinFailure::Server);
                    return;
                }
                // A refusal may also bring the target and the time from which the link is valid,
                // so a not-yet-valid link can still show its class.
                const JoinRefusal r = joinRefusal(*answer.error);
                fail(r.failure, r.target, r.validFrom);
                return;
            }
            const QJsonObject status = answer.data.value(QStringLiteral("joinLinkStatus")).toObject();
            const QJsonObject account = status.value(QStringLiteral("account")).toObject();
            const QString accountId = jsonText(account, "id");
            // The signed-in account's own link, or one that names no account (the redemption
            // refuses it with its own failure): redeemed as it is.
            if (accountId.isEmpty() || accountId == viewerId) {
                redeem();
                return;
            }
            // The timer stops here because Confirm waits for the user, not for the server.
            wait_->stop();
            target_ = joinTargetFromJson(status.value(QStringLiteral("target")).toObject());
            linkAccountName_ = jsonText(account, "fullName");
            signedInName_ = viewerName;
            setStep(Step::Confirm);
        });
}

// Only acts from Confirm, and only if the screen has not already been left.
void JoinController::proceed() {
    if (step_ != Step::Confirm || left_) return;
    redeem();
}

void JoinController::toMyDay() {
    if (step_ != Step::Confirm || left_) return;
    left_ = true;
    // Incrementing the attempt drops any answer still pending before My Day opens.
    ++attempt_;
    store_.clear();
    setup_.hooks.toMyDay();
}

// Reacts to a change in the window's storage. A different token, or an end noted while the screen
// is not showing SignedOut, restarts from `start` with the results cleared. Any other change is
// ignored.
void JoinController::followStore() {
    const std::optional<JoinLink> link = store_.link();
    const bool newToken = link && link->token && *link->token != token_;
    const bool newEnd = link && link->ended && step_ != Step::SignedOut;
    if (!newToken && !newEnd) return;
    ++attempt_;
    wait_->stop();
    hold_->stop();
    target_.reset();
    viewerName_.clear();
    destination_.clear();
    replacedName_.clear();
    linkAccountName_.clear();
    start();
}

// The previous redemption's results are cleared. The names from the confirm step are kept, since
// they are only read while in Confirm.
void JoinController::redeem() {
    const quint64 attempt = ++attempt_;
    target_.reset();
    viewerName_.clear();
    destination_.clear();
    replacedName_.clear();
    setStep(Step::Entering);
    wait_->start(kJoinWaitMs);
    // Device information arrives asynchronously, so the attempt is checked before the mutation is
    // sent.
    setup_.hooks.deviceInfo([this, attempt](const QString& platform, const QString& label) {
        if (attempt != attempt_) return;
        const QJsonObject variables{
            {QStringLiteral("token"), token_},
            {QStringLiteral("device"), QJsonObject{{QStringLiteral("platform"), platform}, {QStringLiteral("label"), label}}}};
        setup_.api->mutate(QStringLiteral("ClassroomRedeemJoinLink"), variables, this,
                           [this, attempt](const api::ApiResult& result) {
                               if (attempt != attempt_) return;  // timed out, or a new link
                               if (!result.ok()) {
                                   wait_->stop();
                                   const JoinRefusal r = joinRefusal(*result.error);
                                   fail(r.failure, r.target, r.validFrom);
                                   return;
                               }
                               redeemed(attempt, result.data.value(QStringLiteral("redeemJoinLink")).toObject());
                           });
    });
}

// An empty answer counts as a server failure, as does one below without a usable target or
// destination.
void JoinController::redeemed(quint64 attempt, const QJsonObject& answer) {
    if (answer.isEmpty()) {
        wait_->stop();
        fail(JoinFailure::Server);
        return;
    }
    const QJsonObject targetJson = answer.value(QStringLiteral("target")).toObject();
    const std::optional<JoinTarget> target = joinTargetFromJson(targetJson);
    const QString destination = jsonText(answer, "destination");
    const QString replaced = jsonText(answer, "replacedFullName");
    // `joinGo` is given the destination, the subject id, the start time and whether someone was
    // replaced.
    const std::optional<JoinGo> go =
        joinGo(destination, jsonText(targetJson, "subjectId"), target ? target->startsAt : QString(), !replaced.isEmpty());
    if (!go || !target) {
        // A student's lobby (no student application here), or an answer this screen can't follow.
        wait_->stop();
        fail(JoinFailure::Server);
        return;
    }
    // Everything is captured by value, so the step can run later from the token hook's callback.
    const auto entered = [this, attempt, answer, target = *target, destination, replaced, go = *go,
                          targetJson] {
        if (attempt != attempt_) return;
        wait_->stop();
        target_ = target;
        viewerName_ = jsonText(answer.value(QStringLiteral("viewer")).toObject(), "fullName");
        destination_ = destination;
        replacedName_ = replaced;
        go_ = go;
        // `goNow` reads the session and subject ids from here when it writes the entry.
        entered_ = JoinEntered{jsonText(targetJson, "sessionId"), jsonText(targetJson, "subjectId"), target};
        setStep(Step::Entering);
        emit changed();
        // Entering is shown again with the now-known target, and `goNow` runs once the hold ends.
        hold_->start(go.holdMs);
    };
    const QString sessionToken = jsonText(answer, "sessionToken");
    if (sessionToken.isEmpty()) {
        entered();
        return;
    }
    // The session token is kept before leaving; a token that could not be kept is shown, not
    // followed by a restart into the previous account.
    QPointer<JoinController> self(this);
    setup_.hooks.storeToken(sessionToken, [self, attempt, entered](bool saved) {
        if (!self || attempt != self->attempt_) return;
        if (!saved) {
            self->wait_->stop();
            self->fail(JoinFailure::Server);
            return;
        }
        entered();
    });
}

// The entry is written first. The card session is then written, or removed when the entry has no
// session id. Navigation comes last.
void JoinController::goNow() {
    store_.enter(entered_);
    WindowStorageHooks storage;
    frame::WindowStorage* window = setup_.windowStorage;
    storage.write = [window](const QString& key, const QVariant& value) { window->setValue(key, value); };
    storage.remove = [window](const QString& key) { window->remove(key); };
    storeCardSession(storage, entered_.sessionId.isEmpty()
                                  ? std::nullopt
                                  : std::optional<CardSession>(CardSession{entered_.subjectId, entered_.sessionId}));
    setup_.hooks.go(go_.address);
}

// An invalid link drops any target, so the heading falls back to the invalid-link text.
void JoinController::fail(JoinFailure failure, std::optional<JoinTarget> target, std::optional<QString> validFrom) {
    failure_ = failure;
    target_ = failure == JoinFailure::LinkInvalid ? std::nullopt : std::move(target);
    validFrom_ = std::move(validFrom);
    // `step_` is set directly rather than through `setStep`, so the tick can be started for a
    // not-yet-valid link. That tick re-emits `changed` so the countdown text is refreshed.
    step_ = Step::Failure;
    if (failure == JoinFailure::LinkNotYetValid) clockTick_->start(kJoinClockMs);
    else clockTick_->stop();
    emit changed();
}

void JoinController::setStep(Step step) {
    step_ = step;
    // Leaving Failure always stops the clock tick.
    if (step != Step::Failure) clockTick_->stop();
    emit changed();
}

// A retry redoes the account check rather than redeeming straight away, because the signed-in
// account may have changed.
void JoinController::retry() {
    if (step_ != Step::Failure || !canRetry()) return;
    role_ = joinRoleOfToken(token_);
    checkAccount();
}

void JoinController::toSignIn() {
    // Clears the link whatever the current step is before handing over to sign-in.
    store_.clear();
    setup_.hooks.toSignIn();
}

// --- What the screen shows ----------------------------------------------------------------------

QString JoinController::step() const {
    // These strings are the step names the screen switches on.
    switch (step_) {
    case Step::Entering: return QStringLiteral("entering");
    case Step::Confirm: return QStringLiteral("confirm");
    case Step::Failure: return QStringLiteral("failure");
    case Step::SignedOut: return QStringLiteral("signedOut");
    }
    return {};
}

QString JoinController::failureName() const { return step_ == Step::Failure ? joinFailureName(failure_) : QString(); }

QString JoinController::heroTitle() const {
    return setup_.texts->t(step_ == Step::SignedOut ? QStringLiteral("joinEndedHero") : QStringLiteral("joinHeroTitle"));
}

QString JoinController::heroBy() const {
    // Empty when there is no target or the target names no channel.
    if (!target_ || !target_->channelName) return {};
    return setup_.texts->t(QStringLiteral("joinHeroBy"), {{QStringLiteral("partner"), *target_->channelName}});
}

QString JoinController::schoolName() const { return target_ ? target_->schoolName : QString(); }

QString JoinController::heading() const {
    const TextTable& t = *setup_.texts;
    // A failure with no known target gets the invalid-link heading, whatever the failure was.
    if (step_ == Step::Failure && (failure_ == JoinFailure::LinkInvalid || !target_))
        return t.t(QStringLiteral("joinInvalidHead"));
    if (!target_) return t.t(QStringLiteral("joinGenericHead"));
    return t.t(QStringLiteral("joinHead"),
               {{QStringLiteral("subject"), target_->subjectName}, {QStringLiteral("className"), target_->className}});
}

QString JoinController::sessionTitle() const { return target_ ? target_->title : QString(); }

QString JoinController::when() const { return target_ ? joinWhenText(*setup_.texts, *target_) : QString(); }

QString JoinController::roleText() const {
    if (step_ != Step::Entering) return {};
    // The server's target role wins; before a target is known, the role read from the token is
    // used.
    const std::optional<JoinRole> role = target_ ? std::optional<JoinRole>(target_->role) : role_;
    return role ? joinRoleText(*setup_.texts, *role) : QString();
}

QString JoinController::prepLine() const {
    // Shown only while entering a destination of PREP.
    return step_ == Step::Entering && destination_ == QLatin1String("PREP") ? setup_.texts->t(QStringLiteral("joinTeacherEarly"))
                                                                            : QString();
}

QString JoinController::replacedLine() const {
    if (step_ != Step::Entering || replacedName_.isEmpty()) return {};
    return setup_.texts->t(QStringLiteral("joinReplaced"), {{QStringLiteral("name"), replacedName_}});
}

QString JoinController::messageTitle() const {
    switch (step_) {
    case Step::Entering: return setup_.texts->t(QStringLiteral("joinEntering"));
    case Step::Confirm:
        return setup_.texts->t(QStringLiteral("joinOtherAccount"), {{QStringLiteral("name"), linkAccountName_}});
    case Step::Failure:
        // The failure text depends on the early opening time and on now, which is why the clock
        // tick refreshes it.
        return joinFailureTexts(*setup_.texts, failure_, earlyOpensAt(validFrom_, target_), setup_.clock->wallMs()).title;
    case Step::SignedOut: return signedOutTexts(*setup_.texts, endReason_, endedAt_, byMe_).title;
    }
    return {};
}

QString JoinController::messageText() const {
    switch (step_) {
    case Step::Entering: return {};
    case Step::Confirm: return confirmText();
    case Step::Failure:
        return joinFailureTexts(*setup_.texts, failure_, earlyOpensAt(validFrom_, target_), setup_.clock->wallMs()).text;
    case Step::SignedOut: return signedOutTexts(*setup_.texts, endReason_, endedAt_, byMe_).text;
    }
    return {};
}

QString JoinController::tone() const {
    if (step_ == Step::Confirm) return QStringLiteral("warning");
    if (step_ != Step::Failure) return QStringLiteral("info");
    // Asks with no opening time and a zero clock, because only the tone is read.
    return toneName(joinFailureTexts(*setup_.texts, failure_, std::nullopt, 0).tone);
}

bool JoinController::canRetry() const {
    // Retry is allowed only for failures whose texts offer it.
    return step_ == Step::Failure && joinFailureTexts(*setup_.texts, failure_, std::nullopt, 0).retry;
}

// The window title follows the message title.
QString JoinController::screenTitle() const { return messageTitle(); }

QString JoinController::confirmText() const {
    if (step_ != Step::Confirm) return {};
    // Without the signed-in account's name, the text uses a wording that needs no name.
    if (signedInName_.isEmpty()) return setup_.texts->t(QStringLiteral("joinOtherAccountTextNoName"));
    return setup_.texts->t(QStringLiteral("joinOtherAccountText"), {{QStringLiteral("current"), signedInName_}});
}

QString JoinController::confirmGo() const {
    if (step_ != Step::Confirm) return {};
    return setup_.texts->t(QStringLiteral("joinOtherAccountGo"), {{QStringLiteral("name"), linkAccountName_}});
}

} // namespace vl::day
