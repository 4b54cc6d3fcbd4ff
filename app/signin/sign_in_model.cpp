/*
 * Drives the two-step sign-in screen: step 1 takes a school code and looks it up after a delay,
 * keeping each answer in lookups_ by code; step 2 takes the username and password and sends the
 * login mutation. The status of the login answer picks the next move: store the session token and
 * open "/", hand over to the password-change or device-limit screens through the AppStore, or show
 * an alert. QML reads getters that derive everything from code_, lookups_ and the alert fields,
 * and each state change emits changed, which also refreshes the banner model. alive_ and QPointer
 * guards stop late callbacks from touching a destroyed model.
 */
#include "app/signin/sign_in_model.h"

#include "common/required.h"
#include "app/signin/device_list.h"
#include "app/signin/slip_password.h"
#include "app/signin/student_app_link.h"

#include <QPointer>

#include "app/api/cache/cached_api_client.h"
#include "app/api/session_loss.h"
#include "app/frame/app_store.h"
#include "common/timer.h"
#include "text/text_table.h"

#include <QVariantMap>

namespace vl::signin {

namespace {

// Builds the text key of a signed-out reason, e.g. "LOCKED" gives "signIn.reason.LOCKED"; banner()
// checks has() first, so a reason without a text shows nothing.
QString reasonKey(const QString& reason) { return QStringLiteral("signIn.reason.") + reason; }

} // namespace

SignInModel::SignInModel(SignInSetup setup, QObject* parent)
    : QObject(parent), setup_(std::move(setup)),
      schoolBanner_(new SchoolBannerModel(setup_.texts, required(setup_.clock, "the sign-in screen", "a clock"), this)),
      cachedReason_(setup_.cachedSignedOutReason) {
    // t() uses setup_.texts without a null check, so this call is guarded.
    if (setup_.texts) schoolBanner_->setFallbackTitle(t(QStringLiteral("signIn.heroTitle")));
    // The banner shows the school of the code in hand, which every change may have replaced.
    connect(this, &SignInModel::changed, schoolBanner_, [this] { schoolBanner_->setSchool(schoolName(), schoolLogo()); });
    // The callback looks at the code when the timer fires, not when it was armed, and looks it up
    // only if it is valid and has no answer, or has one marked for retry.
    timer_ = setup_.timers->create([this] {
        const CodeLookup* known = lookupOf(code_);
        if (isValidSchoolCode(code_) && (!known || known->retry)) lookup(code_);
    });
    // The draft username is the one the password-change and device-limit branches of onLogin save.
    if (setup_.store) username_ = setup_.store->draftUsername();
    const QString remembered = normalizeSchoolCode(setup_.rememberedCode);
    // A valid remembered code skips step 1: it opens at step 2 and is looked up at once, without
    // the delay; a Missing answer later sends the user back to step 1.
    if (isValidSchoolCode(remembered)) {
        code_ = remembered;
        step_ = 2;
        lookup(code_);
    }
    // Needed because nothing in the constructor emits changed, so the connection above has not run
    // yet.
    schoolBanner_->setSchool(schoolName(), schoolLogo());
}

// Callbacks hold weak_ptrs to alive_ and check expired(); once the model is destroyed and alive_
// released, they return without touching it.
SignInModel::~SignInModel() { *alive_ = false; }

QString SignInModel::t(const QString& key) const { return setup_.texts->t(key); }

// The pointer points into lookups_ and is only good until the hash is next changed, so callers use
// it right away.
const CodeLookup* SignInModel::lookupOf(const QString& code) const {
    const auto it = lookups_.constFind(code);
    return it == lookups_.constEnd() ? nullptr : &it.value();
}

// The state is derived again on each call from code_ and its stored answer; it is never kept.
CodeState SignInModel::codeState() const { return codeStateOf(code_, lookupOf(code_)); }

QString SignInModel::codeHint() const {
    switch (codeState()) {
    // An empty code reads as an error only after next() or submit() marked an empty submission;
    // before that it is a neutral prompt.
    case CodeState::Idle: return codeSubmitted_ ? t(QStringLiteral("signIn.codeEmpty")) : t(QStringLiteral("signIn.codeIdle"));
    case CodeState::Sending: return t(QStringLiteral("signIn.codeSending"));
    case CodeState::Ok: return {};
    case CodeState::Bad: return t(QStringLiteral("signIn.codeBad"));
    case CodeState::Offline: return t(QStringLiteral("signIn.codeOffline"));
    case CodeState::ServerError: return t(QStringLiteral("signIn.codeServerError"));
    }
    return {};
}

bool SignInModel::codeHintIsError() const {
    const CodeState state = codeState();
    return state == CodeState::Bad || (state == CodeState::Idle && codeSubmitted_);
}

QString SignInModel::codePlaceholder() const { return t(QStringLiteral("signIn.codePlaceholder")); }

// Offline and ServerError also allow continuing, so a failed lookup does not block sign-in; Bad
// and Sending block it.
bool SignInModel::canContinue() const {
    const CodeState state = codeState();
    return state == CodeState::Ok || state == CodeState::Offline || state == CodeState::ServerError;
}

QString SignInModel::schoolName() const {
    const CodeLookup* known = lookupOf(code_);
    return known && known->kind == CodeLookup::Kind::Found ? known->name : QString();
}

// Empty without a Found answer or without a logo; a logo path goes through the assetUrl hook when
// there is one and is used unchanged otherwise.
QString SignInModel::schoolLogo() const {
    const CodeLookup* known = lookupOf(code_);
    if (!known || known->kind != CodeLookup::Kind::Found || known->logoUrl.isEmpty()) return {};
    return setup_.hooks.assetUrl ? setup_.hooks.assetUrl(known->logoUrl) : known->logoUrl;
}

// Falls back to the typed code while no school name is known, e.g. while the lookup is still being
// sent.
QString SignInModel::notYourSchool() const {
    const QString name = schoolName();
    return setup_.texts->t(QStringLiteral("signIn.notYourSchool"),
                           {{QStringLiteral("school"), name.isEmpty() ? code_ : name}});
}

// Each recent school becomes a map with the keys code, name and logoUrl for QML.
QVariantList SignInModel::recentSchools() const {
    QVariantList list;
    for (const RecentSchoolEntry& school : setup_.recentSchools)
        list.append(QVariantMap{{QStringLiteral("code"), school.code},
                                {QStringLiteral("name"), school.name},
                                {QStringLiteral("logoUrl"), school.logoUrl}});
    return list;
}

QString SignInModel::passwordHint() const { return busy_ ? t(QStringLiteral("signIn.sending")) : QString(); }

// Priority: the device notice beats everything; otherwise nothing shows while an alert is up or a
// request is busy; the store's signed-out reason wins over the cached one, and a reason without a
// text shows nothing.
QString SignInModel::banner() const {
    if (setup_.store && setup_.store->notice()) return t(QStringLiteral("signIn.deviceExpired"));
    if (!alertTitle_.isEmpty() || busy_) return {};
    std::optional<QString> reason = setup_.store ? setup_.store->signedOut() : std::nullopt;
    if (!reason) reason = cachedReason_;
    if (!reason || !setup_.texts->has(reasonKey(*reason))) return {};
    return t(reasonKey(*reason));
}

QString SignInModel::bannerTone() const {
    if (setup_.store && setup_.store->notice()) return QStringLiteral("info");
    std::optional<QString> reason = setup_.store ? setup_.store->signedOut() : std::nullopt;
    if (!reason) reason = cachedReason_;
    // Only the "LOCKED" reason is a warning; the device notice, any other reason and no reason at
    // all are info.
    return reason == QStringLiteral("LOCKED") ? QStringLiteral("warning") : QStringLiteral("info");
}

void SignInModel::setCode(const QString& typed) {
    const QString code = normalizeSchoolCode(typed);
    // Typing drops a failed lookup, so the code is looked up again.
    if (const CodeLookup* known = lookupOf(code); known && known->failed()) lookups_.remove(code);
    // The same code with a stored answer is a no-op. Worked case: typing again on a code whose
    // answer was Offline removes that answer above, so this check passes on and armLookup starts a
    // new lookup.
    if (code == code_ && lookupOf(code)) return;
    code_ = code;
    // A non-empty code clears the empty-submission mark, so the hint stops reading as an error;
    // clearing the field keeps the mark.
    if (!code.isEmpty()) codeSubmitted_ = false;
    armLookup();
    emit changed();
}

// Leaving the field with a failed answer marks it for retry and arms the timer; the failed answer
// stays until the new one replaces it, so the field keeps showing the failure meanwhile.
void SignInModel::leaveCode() {
    auto it = lookups_.find(code_);
    if (it != lookups_.end() && it->failed()) {
        it->retry = true;
        armLookup();
    }
}

// Drops every failed answer, for all codes, when the connection returns; only if one was dropped
// does it re-arm and notify, so repeated calls with nothing failed emit nothing.
void SignInModel::online() {
    bool dropped = false;
    for (auto it = lookups_.begin(); it != lookups_.end();) {
        if (it->failed()) {
            // erase returns the next position, so the loop only advances by hand when nothing is
            // erased.
            it = lookups_.erase(it);
            dropped = true;
        } else {
            ++it;
        }
    }
    if (!dropped) return;
    armLookup();
    emit changed();
}

// Each edit restarts the delay, so only a code left unchanged for the whole delay is looked up; an
// invalid or already answered code stops any pending lookup.
void SignInModel::armLookup() {
    const CodeLookup* known = lookupOf(code_);
    if (isValidSchoolCode(code_) && (!known || known->retry)) timer_->start(kLookupDelayMs);
    else timer_->stop();
}

void SignInModel::lookup(const QString& code) {
    // inFlight_ keeps to one request per code at a time; without an api nothing is sent and the
    // code stays Sending.
    if (inFlight_.value(code) || !setup_.api) return;
    inFlight_.insert(code, true);
    // The reply may arrive after this model is gone, since its context can be the store; self is
    // checked before any member is touched.
    const QPointer<SignInModel> self(this);
    const QPointer<frame::AppStore> store = setup_.store;
    // Tied to the store, not to this screen: the school of the last sign-in is named in the store
    // also once the screen has been left for the next one.
    const QObject* context = store ? static_cast<const QObject*>(store.data()) : this;
    setup_.api->query(QStringLiteral("ClassroomSchoolByCode"), QJsonObject{{QStringLiteral("code"), code}},
                      api::cache::FetchPolicy::NetworkOnly, context,
                      [this, self, code, store, assetUrl = setup_.hooks.assetUrl,
                       wanted = nameWanted_](const api::cache::QueryAnswer& result) {
                          CodeLookup found;
                          // Network errors become Offline and every other error ServerError; a
                          // reply without a school object keeps the default Missing.
                          if (result.error) {
                              found.kind = api::failureOf(*result.error) == api::ErrorClass::Network
                                               ? CodeLookup::Kind::Offline
                                               : CodeLookup::Kind::ServerError;
                          } else {
                              const QJsonValue school = result.data.value(QStringLiteral("schoolByCode"));
                              if (school.isObject()) {
                                  found.kind = CodeLookup::Kind::Found;
                                  found.name = school[QStringLiteral("name")].toString();
                                  found.logoUrl = school[QStringLiteral("logoUrl")].toString();
                              }
                          }
                          // A background lookup for the school of the last sign-in names it in the
                          // store, also for the next screens once this one is gone.
                          if (found.kind == CodeLookup::Kind::Found && store && *wanted == code) {
                              // Cleared so that a later lookup of the same code does not rename
                              // the store again.
                              wanted->clear();
                              store->setSchoolName(found.name);
                              if (!found.logoUrl.isEmpty())
                                  store->setSchoolLogo(assetUrl ? assetUrl(found.logoUrl) : found.logoUrl);
                          }
                          if (!self) return;
                          inFlight_.remove(code);
                          // Every answer is stored, failed ones too; setCode, online and a retry
                          // are what remove or replace a failed answer.
                          lookups_.insert(code, found);
                          if (code != code_) return;  // the code is no longer typed
                          // A Missing answer for the code at step 2, such as a remembered code
                          // that no longer exists, sends the user back to step 1 with the code
                          // field focused.
                          if (found.kind == CodeLookup::Kind::Missing && step_ == 2) goToStep(1, QStringLiteral("code"));
                          emit changed();
                      });
}

// changed is emitted before focusRequested, so the new step's fields exist when QML moves the
// focus.
void SignInModel::goToStep(int step, const QString& focus) {
    step_ = step;
    emit changed();
    emit focusRequested(focus);
}

// An empty code marks the submission so its hint turns into an error; a code that cannot continue
// (Bad or Sending) only takes the focus; anything else opens step 2.
void SignInModel::next() {
    if (code_.isEmpty()) {
        codeSubmitted_ = true;
        emit changed();
        emit focusRequested(QStringLiteral("code"));
        return;
    }
    if (!canContinue()) {
        emit focusRequested(QStringLiteral("code"));
        return;
    }
    goToStep(2, QStringLiteral("username"));
}

// An index out of range is ignored. The remembered name and logo are stored as a Found answer
// without a query, and the pending lookup is stopped, so the school shows at once; the logo is the
// unresolved path, which schoolLogo() resolves again.
void SignInModel::chooseRecent(int index) {
    if (index < 0 || index >= setup_.recentSchools.size()) return;
    const RecentSchoolEntry& school = setup_.recentSchools.at(index);
    code_ = normalizeSchoolCode(school.code);
    CodeLookup found;
    found.kind = CodeLookup::Kind::Found;
    found.name = school.name;
    found.logoUrl = school.logoUrl;
    lookups_.insert(code_, found);
    timer_->stop();
    goToStep(2, QStringLiteral("username"));
}

void SignInModel::changeSchool() { goToStep(1, QStringLiteral("code")); }

// A non-empty username clears its error; clearing the field keeps it.
void SignInModel::setUsername(const QString& name) {
    if (name == username_) return;
    username_ = name;
    if (!name.isEmpty()) usernameError_.clear();
    emit changed();
}

// Typing the password emits changed only when it clears a shown error.
void SignInModel::setPassword(const QString& password) {
    password_ = password;
    if (!password.isEmpty() && !passwordError_.isEmpty()) {
        passwordError_.clear();
        emit changed();
    }
}

// Each alert also clears the student-app link and note, so no alert keeps the previous one's
// action; callers emit changed themselves.
void SignInModel::setAlertText(const QString& title, const QString& text, bool retry) {
    alertTitle_ = title;
    alertText_ = text;
    alertRetry_ = retry;
    studentAppLink_.clear();
    studentAppNote_.clear();
}

void SignInModel::setAlert(const QString& titleKey, const QString& textKey, bool retry) {
    // An empty textKey gives an alert with a title only, as used for rate limiting.
    setAlertText(t(titleKey), textKey.isEmpty() ? QString() : t(textKey), retry);
}

void SignInModel::submit() {
    // busy_ stops a second login while one is still out.
    if (busy_) return;
    // Mark empty fields; clear the alert and the notice.
    usernameError_.clear();
    passwordError_.clear();
    setAlertText({}, {}, false);
    if (setup_.store) setup_.store->setNotice(std::nullopt);

    const CodeState state = codeState();
    // An empty or Bad code goes back to step 1; the empty-submission mark is set only for an empty
    // code, so a Bad code keeps its own hint. Sending, Offline and ServerError pass on.
    if (code_.isEmpty() || state == CodeState::Bad) {
        codeSubmitted_ = code_.isEmpty();
        goToStep(1, QStringLiteral("code"));
        return;
    }
    // Every empty field is marked; the first of them takes the focus.
    const bool noUsername = username_.trimmed().isEmpty();
    const bool noPassword = password_.isEmpty();
    if (noUsername) usernameError_ = t(QStringLiteral("signIn.usernameEmpty"));
    if (noPassword) passwordError_ = t(QStringLiteral("signIn.passwordEmpty"));
    if (noUsername || noPassword) {
        emit changed();
        emit focusRequested(noUsername ? QStringLiteral("username") : QStringLiteral("password"));
        return;
    }
    // The previous user's reason must not come back.
    if (setup_.store && setup_.store->signedOut()) setup_.store->setSignedOut(std::nullopt);
    // The forget hook runs only when there was a cached reason to forget.
    if (cachedReason_ && setup_.hooks.forgetSignedOutReason) setup_.hooks.forgetSignedOutReason();
    cachedReason_.reset();

    busy_ = true;
    emit changed();
    std::weak_ptr<bool> alive = alive_;
    // The deviceInfo hook may answer later, so send first checks that the model still exists;
    // without the hook it sends at once with "MACOS" and an empty label.
    auto send = [this, alive](const QString& platform, const QString& label) {
        if (alive.expired()) return;
        sendLogin(platform, label);
    };
    if (setup_.hooks.deviceInfo) setup_.hooks.deviceInfo(send);
    else send(QStringLiteral("MACOS"), QString());
}

void SignInModel::sendLogin(const QString& platform, const QString& label) {
    // The username is sent trimmed and lower-cased, the form later saved as the pending username;
    // the password is sent as typed.
    const QJsonObject input{
        {QStringLiteral("username"), username_.trimmed().toLower()},
        {QStringLiteral("password"), password_},
        {QStringLiteral("surface"), QStringLiteral("CLASSROOM")},
        {QStringLiteral("client"), QStringLiteral("WEB")},
        {QStringLiteral("device"), QJsonObject{{QStringLiteral("platform"), platform}, {QStringLiteral("label"), label}}},
        {QStringLiteral("schoolCode"), code_},
    };
    // A result that is not ok goes to onFailure, any other to onLogin.
    setup_.api->mutate(QStringLiteral("ClassroomLogin"), QJsonObject{{QStringLiteral("input"), input}}, this,
                       [this](const api::ApiResult& result) {
                           if (!result.ok()) onFailure(result);
                           else onLogin(result);
                       });
}

void SignInModel::onLogin(const api::ApiResult& result) {
    const QJsonValue login = result.data.value(QStringLiteral("login"));
    // A missing or non-object login is handled as an empty-result failure, which also clears
    // busy_.
    if (!login.isObject()) {
        onFailure(api::ApiResult::failure(api::ApiError::emptyResultFailure()));
        return;
    }
    const QJsonObject answer = login.toObject();
    const QString status = answer.value(QStringLiteral("status")).toString();
    const QString name = schoolName();
    const CodeLookup* known = lookupOf(code_);
    // logoPath is the stored, unresolved path that remember() saves, while the store is given the
    // resolved schoolLogo().
    const QString logoPath = known && known->kind == CodeLookup::Kind::Found ? known->logoUrl : QString();
    frame::AppStore* store = setup_.store;

    // The next screens show the school without a session.
    if (store) {
        store->setSchoolName(name);
        store->setSchoolLogo(logoPath.isEmpty() ? std::nullopt : std::optional<QString>(schoolLogo()));
        // Without a known name, the code is looked up again with nameWanted_ set; the reply, or
        // one already in flight, since it reads the shared value on arrival, names the school in
        // the store even after this screen is gone.
        if (name.isEmpty()) {
            *nameWanted_ = code_;
            lookup(code_);
        }
    }
    // name and logoPath are captured now, while code_ is read when remember runs.
    auto remember = [this, name, logoPath] {
        if (setup_.hooks.rememberSchool) setup_.hooks.rememberSchool(code_, name, logoPath);
    };

    // OK: the signed-out reason is cleared and busy_ stays true until the token store answers.
    if (status == QLatin1String("OK")) {
        const QString token = answer.value(QStringLiteral("sessionToken")).toString();
        if (store) store->setSignedOut(std::nullopt);
        std::weak_ptr<bool> alive = alive_;
        storeSessionToken(setup_.hooks, token, [this, alive, remember](bool stored) {
            if (alive.expired()) return;
            busy_ = false;
            if (!stored) {
                // The school took the sign-in; only this machine's credential store let it down.
                setAlert(QStringLiteral("signIn.notKeptTitle"), QStringLiteral("signIn.notKeptText"));
                emit changed();
                return;
            }
            // Order: remember the school, drop the sign-in data from the store, clear the cache,
            // notify, and only then navigate, so "/" opens on an empty cache.
            remember();
            if (setup_.store) setup_.store->resetForSignIn();
            if (setup_.hooks.clearCache) setup_.hooks.clearCache();
            emit changed();
            if (setup_.hooks.navigate) setup_.hooks.navigate(QStringLiteral("/"));
        });
        return;
    }

    // Every other status ends the busy state here.
    busy_ = false;
    if (status == QLatin1String("PASSWORD_CHANGE_REQUIRED")) {
        // A required password change saves the draft username and a pending sign-in with the
        // ticket, full name, kind, slip digest and username, then opens "/doi-mat-khau".
        remember();
        if (store) {
            store->setDraftUsername(username_);
            const QJsonObject account = answer.value(QStringLiteral("pendingAccount")).toObject();
            frame::PendingSignIn pending;
            pending.ticket = answer.value(QStringLiteral("passwordChangeTicket")).toString();
            pending.fullName = account.value(QStringLiteral("fullName")).toString();
            // kind is set only when it is a string; otherwise it stays empty, which the password
            // rules treat as an adult account.
            if (account.value(QStringLiteral("kind")).isString()) pending.kind = account.value(QStringLiteral("kind")).toString();
            // Only a digest: enough for the next screen to refuse the slip password again.
            pending.slipPassword = slipPasswordDigest(password_);
            pending.username = username_.trimmed().toLower();
            store->setPending(pending);
        }
        emit changed();
        if (setup_.hooks.navigate) setup_.hooks.navigate(QStringLiteral("/doi-mat-khau"));
        return;
    }
    if (status == QLatin1String("DEVICE_LIMIT_REACHED")) {
        const std::optional<frame::DeviceLimit> limit = deviceLimitOf(answer.value(QStringLiteral("deviceLimit")));
        // A device-limit answer that cannot be read is handled as an empty-result failure instead
        // of moving on.
        if (!limit) {
            onFailure(api::ApiResult::failure(api::ApiError::emptyResultFailure()));
            return;
        }
        remember();
        if (store) {
            store->setDraftUsername(username_);
            store->setDeviceLimit(*limit);
        }
        emit changed();
        if (setup_.hooks.navigate) setup_.hooks.navigate(QStringLiteral("/thiet-bi"));
        return;
    }
    if (status == QLatin1String("STUDENT_USE_APP")) {
        setAlert(QStringLiteral("signIn.studentTitle"), QStringLiteral("signIn.studentText"));
        // The link is built from the code and the store's return address; when none can be built
        // it is empty, and openStudentApp then does nothing.
        studentAppLink_ = studentAppLink(code_, store ? store->returnTo() : std::nullopt).value_or(QString());
    } else if (status == QLatin1String("APP_STUDENTS_ONLY")) {
        setAlertText(t(QStringLiteral("signIn.studentsOnlyTitle")),
                     setup_.texts->t(QStringLiteral("signIn.studentsOnlyText"),
                                     {{QStringLiteral("web"), setup_.hooks.schoolWebAddress ? setup_.hooks.schoolWebAddress(code_) : code_}}),
                     false);
    } else if (status == QLatin1String("RATE_LIMITED")) {
        setAlert(QStringLiteral("signIn.rateLimited"), {});
    } else if (status == QLatin1String("INVALID_CREDENTIALS")) {
        setAlert(QStringLiteral("signIn.invalidTitle"), QStringLiteral("signIn.invalidText"));
        emit changed();
        emit focusRequested(QStringLiteral("password"));
        // Returns early so changed is emitted only once, before the password field takes the
        // focus.
        return;
    } else {
        const QString message = answer.value(QStringLiteral("message")).toString().trimmed();
        // An unknown status shows the server's message when it has one, else the generic invalid
        // title.
        setAlertText(message.isEmpty() ? t(QStringLiteral("signIn.invalidTitle")) : message, {}, false);
    }
    emit changed();
}

void SignInModel::openStudentApp() {
    // The "opening" note shows first; the callback replaces it with the failure note only if the
    // app did not open, the model still exists and the link is still current, since a newer alert
    // clears studentAppLink_.
    if (studentAppLink_.isEmpty()) return;
    if (!setup_.hooks.openStudentApp) {
        studentAppNote_ = t(QStringLiteral("signIn.studentAppFailed"));
        emit changed();
        return;
    }
    studentAppNote_ = t(QStringLiteral("signIn.studentAppOpening"));
    emit changed();
    std::weak_ptr<bool> alive = alive_;
    const QString link = studentAppLink_;
    setup_.hooks.openStudentApp(link, [this, alive, link](bool opened) {
        if (alive.expired() || opened || link != studentAppLink_) return;
        studentAppNote_ = t(QStringLiteral("signIn.studentAppFailed"));
        emit changed();
    });
}

void SignInModel::onFailure(const api::ApiResult& result) {
    busy_ = false;
    // Expects a result carrying an error, as every caller here passes. Checks run in order:
    // network first, then rate limiting, a missing device key, a GraphQL message, and otherwise a
    // server alert; only the network and server alerts offer a retry.
    const api::AppError error = api::classifyError(*result.error);
    if (error.kind == api::ErrorClass::Network) {
        setAlert(QStringLiteral("signIn.networkTitle"), QStringLiteral("signIn.typedKept"), true);
    } else if (error.kind == api::ErrorClass::Graphql && error.code == QLatin1String("RATE_LIMITED")) {
        setAlert(QStringLiteral("signIn.rateLimited"), {});
    } else if (api::isDeviceKeyMissing(*result.error)) {
        setAlert(QStringLiteral("signIn.deviceKeyTitle"), QStringLiteral("signIn.deviceKeyText"));
    } else if (error.kind == api::ErrorClass::Graphql && !error.message.isEmpty()) {
        setAlertText(error.message, {}, false);
    } else {
        setAlert(QStringLiteral("signIn.serverTitle"), QStringLiteral("signIn.typedKept"), true);
    }
    emit changed();
}

} // namespace vl::signin
