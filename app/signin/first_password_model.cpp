/*
 * Drives the first-password form. At construction it reads the pending sign-in ticket from the
 * store once, and it checks the typed password against the rules on every read. On submit it sends
 * the ticket and the new password as one mutation. The answer's status picks the exit: store the
 * session token and open the app, hand the ticket on to the device-limit route, show a field error
 * under the new password, or raise an alert. Each visible change is announced through the single
 * changed signal, and focusRequested names the field to move to.
 */
#include "app/signin/first_password_model.h"

#include "common/required.h"
#include "app/api/cache/cached_api_client.h"
#include "app/signin/device_list.h"
#include "common/person_names.h"
#include "text/text_table.h"

#include <QJsonArray>
#include <QVariantMap>

namespace vl::signin {

// The ticket is read from the store only here, so later changes to the store's pending value do
// not reach rulesInput_, names_ or student_. The banner is parented to this model.
FirstPasswordModel::FirstPasswordModel(FirstPasswordSetup setup, QObject* parent)
    : QObject(parent), setup_(std::move(setup)), schoolBanner_(new SchoolBannerModel(setup_.texts, required(setup_.clock, "the first-password screen", "a clock"), this)) {
    // The fallback title is set before the banner starts following the store, so the banner has
    // the hero title to show when the store names no school.
    schoolBanner_->setFallbackTitle(t(QStringLiteral("firstPassword.heroTitle")));
    schoolBanner_->followStore(setup_.store);
    if (setup_.store) pending_ = setup_.store->pending();
    if (pending_) {
        // The ticket's slip entry holds the slip password's digest, never the password.
        rulesInput_ = {pending_->kind, pending_->fullName, pending_->slipPassword};
        // names_ and student_ are worked out once here because rules(), title() and
        // newPasswordError() read them on every call.
        names_ = passwordNameParts(pending_->fullName);
        student_ = isStudentKind(pending_->kind);
    }
}

// The token callback keeps only a weak copy of alive_. Destroying the model's shared_ptr therefore
// expires that copy, and a callback that answers after the screen is gone returns without touching
// this object.
FirstPasswordModel::~FirstPasswordModel() { *alive_ = false; }

QString FirstPasswordModel::t(const QString& key) const { return setup_.texts->t(key); }

// Without a ticket the name is empty, and the template is still filled. In the tests, the teacher
// "Nguyễn Văn Mật" gets "Chào Mật!".
QString FirstPasswordModel::title() const {
    const QString name = pending_ ? givenName(pending_->fullName, student_ ? NameKind::Student : NameKind::Adult) : QString();
    return setup_.texts->t(QStringLiteral("firstPassword.title"), {{QStringLiteral("name"), name}});
}

// Rebuilt from the current password_ on every read, with one map per check in checkPassword's
// order. That gives four entries for an adult with a known name and three otherwise.
// accessibleText is the met or unmet prefix followed by the same line.
QVariantList FirstPasswordModel::rules() const {
    QVariantList list;
    for (const RuleCheck& check : checkPassword(rulesInput_, password_)) {
        const QString line = ruleLine(*setup_.texts, check.rule, student_, names_);
        const QString prefix = t(check.met ? QStringLiteral("password.ruleMet") : QStringLiteral("password.ruleUnmet"));
        list.append(QVariantMap{{QStringLiteral("text"), line},
                                {QStringLiteral("met"), check.met},
                                {QStringLiteral("accessibleText"), prefix + line}});
    }
    return list;
}

// Order of precedence: while sending, nothing is shown; a server error beats the local rules;
// local fix text appears only after the first submit. That text names the first rule the current
// typing still fails, so it disappears as soon as the typing meets every rule.
QString FirstPasswordModel::newPasswordError() const {
    if (busy_) return {};
    if (!serverError_.isEmpty()) return serverError_;
    if (!submitted_) return {};
    const auto unmet = firstUnmet(checkPassword(rulesInput_, password_));
    return unmet ? ruleFix(*setup_.texts, *unmet, student_, names_) : QString();
}

QString FirstPasswordModel::confirmHint() const { return busy_ ? t(QStringLiteral("firstPassword.sending")) : QString(); }

// Unchanged input returns early, so no changed signal is emitted. A real edit drops serverError_,
// because the server's word was about the previous password.
void FirstPasswordModel::setNewPassword(const QString& password) {
    if (password == password_) return;
    password_ = password;
    serverError_.clear();
    emit changed();
}

// Editing the second field clears its mismatch message at once; the check runs again only on
// submit.
void FirstPasswordModel::setConfirm(const QString& password) {
    if (password == confirm_) return;
    confirm_ = password;
    confirmError_.clear();
    emit changed();
}

// Emits nothing; each caller emits changed itself once all of its state is set.
void FirstPasswordModel::setAlert(const QString& title, const QString& text, bool back) {
    alertTitle_ = title;
    alertText_ = text;
    alertBack_ = back;
}

// Puts a server message under the new-password field and moves focus there. The message stays
// until setNewPassword changes the text.
void FirstPasswordModel::showFieldError(const QString& message) {
    serverError_ = message;
    emit changed();
    emit focusRequested(QStringLiteral("newPassword"));
}

void FirstPasswordModel::submit() {
    // Ignored while a request is in flight, without a ticket, once the ticket has been spent on a
    // password this machine could not keep, or without an API client.
    if (busy_ || !pending_ || ticketUsed_ || !setup_.api) return;
    // Set even when the local checks fail below, so the fix text shows from this first press on.
    submitted_ = true;
    serverError_.clear();
    confirmError_.clear();
    // Clears any earlier alert so a new attempt starts without it.
    setAlert({}, {}, false);
    // The rules are checked before the match, so a password that breaks a rule focuses the first
    // field even if the second field also differs.
    if (firstUnmet(checkPassword(rulesInput_, password_))) {
        emit changed();
        emit focusRequested(QStringLiteral("newPassword"));
        return;
    }
    if (confirm_ != password_) {
        confirmError_ = t(confirm_.isEmpty() ? QStringLiteral("firstPassword.confirmEmpty")
                                             : QStringLiteral("firstPassword.confirmDiffers"));
        emit changed();
        emit focusRequested(QStringLiteral("confirm"));
        return;
    }
    // Set before the mutation goes out, so a second press hits the guard above and the error
    // getters return empty while sending.
    busy_ = true;
    emit changed();
    const QJsonObject input{{QStringLiteral("ticket"), pending_->ticket}, {QStringLiteral("newPassword"), password_}};
    setup_.api->mutate(QStringLiteral("ClassroomCompleteFirstPassword"), QJsonObject{{QStringLiteral("input"), input}},
                       this, [this](const api::ApiResult& result) {
                           // Transport or GraphQL failures go to onFailure; a successful reply
                           // still has to be read for its status.
                           if (!result.ok()) onFailure(result);
                           else onAnswer(result);
                       });
}

void FirstPasswordModel::onAnswer(const api::ApiResult& result) {
    const QJsonValue value = result.data.value(QStringLiteral("completeFirstPasswordChange"));
    // A missing or non-object result is turned into an empty-result failure; the tests expect that
    // to end in the server alert.
    if (!value.isObject()) {
        onFailure(api::ApiResult::failure(api::ApiError::emptyResultFailure()));
        return;
    }
    const QJsonObject answer = value.toObject();
    const QString status = answer.value(QStringLiteral("status")).toString();
    frame::AppStore* store = setup_.store;

    // On OK, busy_ stays true until the token store answers, so the form cannot be sent again
    // meanwhile.
    if (status == QLatin1String("OK")) {
        std::weak_ptr<bool> alive = alive_;
        storeSessionToken(setup_.hooks, answer.value(QStringLiteral("sessionToken")).toString(), [this, alive](bool stored) {
            if (alive.expired()) return;
            busy_ = false;
            // The existing comment explains the reason. ticketUsed_ then blocks submit for good,
            // and dropping the store's ticket means only backToSignIn is left.
            if (!stored) {
                // The school saved the new password and spent the ticket; only this machine's
                // credential store let the session down. The way on is signing in with the new password.
                ticketUsed_ = true;
                if (setup_.store) setup_.store->setPending(std::nullopt);
                setAlert(t(QStringLiteral("firstPassword.notKeptTitle")), t(QStringLiteral("firstPassword.notKeptText")), true);
                emit changed();
                return;
            }
            // The flash is placed in the store before openWithNewSession runs, so the screen
            // opened next can show it.
            if (setup_.store) {
                frame::Flash flash;
                flash.kind = frame::Flash::Kind::Success;
                flash.title = t(QStringLiteral("s18.flash.pwSaved"));
                setup_.store->setFlash(flash);
            }
            emit changed();
            openWithNewSession(setup_.hooks, setup_.store);
        });
        return;
    }

    // Every other status clears busy_ straight away.
    busy_ = false;
    if (status == QLatin1String("DEVICE_LIMIT_REACHED")) {
        const std::optional<frame::DeviceLimit> limit = deviceLimitOf(answer.value(QStringLiteral("deviceLimit")));
        // A device-limit status without a readable deviceLimit object is handled like an empty
        // result.
        if (!limit) {
            onFailure(api::ApiResult::failure(api::ApiError::emptyResultFailure()));
            return;
        }
        if (store) {
            // The ticket is dropped and the device limit stored before navigating, so the next
            // route finds it in the store.
            store->setPending(std::nullopt);
            store->setDeviceLimit(*limit);
        }
        emit changed();
        if (setup_.hooks.navigate) setup_.hooks.navigate(QStringLiteral("/thiet-bi"));
        return;
    }
    const QString message = answer.value(QStringLiteral("message")).toString().trimmed();
    if (status == QLatin1String("INVALID_NEW_PASSWORD")) {
        const QJsonArray fieldErrors = answer.value(QStringLiteral("fieldErrors")).toArray();
        // The first field error's trimmed message is preferred. The top-level message is used when
        // the array is empty or that first message is blank; for example, " Quá ngắn " becomes
        // "Quá ngắn".
        const QString first = fieldErrors.isEmpty()
                                  ? QString()
                                  : fieldErrors.first().toObject().value(QStringLiteral("message")).toString().trimmed();
        showFieldError(first.isEmpty() ? message : first);
        return;
    }
    if (status == QLatin1String("RATE_LIMITED")) {
        // A blank server message falls back to the table's rate-limit text.
        showFieldError(message.isEmpty() ? t(QStringLiteral("signIn.rateLimited")) : message);
        return;
    }
    // The ticket ran out or was used already.
    setAlert(t(QStringLiteral("firstPassword.expiredTitle")), t(QStringLiteral("firstPassword.expiredText")), true);
    emit changed();
}

void FirstPasswordModel::onFailure(const api::ApiResult& result) {
    busy_ = false;
    // Dereferences result.error, so every failed result that reaches here must carry an error.
    const api::AppError error = api::classifyError(*result.error);
    // A GraphQL rate-limit refusal is shown like the RATE_LIMITED status: as a field error with
    // focus on the new password, not as an alert.
    if (error.kind == api::ErrorClass::Graphql && error.code == QLatin1String("RATE_LIMITED")) {
        showFieldError(error.message.isEmpty() ? t(QStringLiteral("signIn.rateLimited")) : error.message);
        return;
    }
    // Any other GraphQL refusal is treated as a ticket that is gone, with a way back. Network and
    // other failures keep the typed text and offer no way back.
    if (error.kind == api::ErrorClass::Graphql) {
        setAlert(t(QStringLiteral("firstPassword.expiredTitle")), t(QStringLiteral("firstPassword.expiredText")), true);
    } else if (error.kind == api::ErrorClass::Network) {
        setAlert(t(QStringLiteral("firstPassword.networkTitle")), t(QStringLiteral("signIn.typedKept")), false);
    } else {
        setAlert(t(QStringLiteral("signIn.serverTitle")), t(QStringLiteral("signIn.typedKept")), false);
    }
    emit changed();
}

void FirstPasswordModel::backToSignIn() {
    // Ignored while sending, so the ticket cannot be dropped under a request that is still using
    // it.
    if (busy_) return;
    if (setup_.store) {
        // Only the ticket and the notice are cleared; the store's draft user name is left for the
        // sign-in screen.
        setup_.store->setPending(std::nullopt);
        setup_.store->setNotice(std::nullopt);
    }
    if (setup_.hooks.navigate) setup_.hooks.navigate(QStringLiteral("/dang-nhap"));
}

} // namespace vl::signin
