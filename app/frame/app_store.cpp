/*
 * Implements AppStore. Every setter goes through assign, so a change signal fires only when the
 * stored value really differs. The Value getters turn the optional records into QVariantMap or an
 * invalid QVariant for QML. The signed-out reason is loaded once from note_.read in the
 * constructor and passed to note_.write on every setSignedOut call. clearSignIn groups the sign-in
 * resets shared by reset and resetForSignIn.
 */
#include "app/frame/app_store.h"

#include <QVariantMap>

namespace vl::frame {
namespace {

// Assigns and reports whether the value changed.
template <class T>
bool assign(T& field, T value) {
    // Needs T's operator==. The records default it over all fields, so setting the same pending
    // ticket twice emits once.
    if (field == value) return false;
    field = std::move(value);
    return true;
}

// None becomes an invalid QVariant, and some text becomes a string variant.
QVariant optionalText(const std::optional<QString>& text) {
    return text ? QVariant(*text) : QVariant();
}

} // namespace

AppStore::AppStore(const Clock& clock, SignedOutNoteAccess note, QObject* parent)
    : QObject(parent), clock_(clock), note_(std::move(note)) {
    // read is optional. An empty stored reason counts as none, matching setSignedOut, and the
    // constructor never writes the note.
    if (note_.read) {
        std::optional<QString> reason = note_.read();
        if (reason && !reason->isEmpty()) signedOut_ = std::move(reason);
    }
}

void AppStore::setPending(std::optional<PendingSignIn> value) {
    if (assign(pending_, std::move(value))) emit pendingChanged();
}

void AppStore::setDeviceLimit(std::optional<DeviceLimit> value) {
    if (assign(deviceLimit_, std::move(value))) emit deviceLimitChanged();
}

void AppStore::setNotice(std::optional<SignInNotice> value) {
    if (assign(notice_, value)) emit noticeChanged();
}

void AppStore::setSignedOut(std::optional<QString> reason) {
    // Empty and none are made one case, so the note write sends an empty reason (deletion) and the
    // stored value stays none.
    if (reason && reason->isEmpty()) reason.reset();
    // The write comes before the change check, so it runs on every call: clearing an already
    // cleared reason still writes an empty reason.
    if (note_.write) note_.write(reason.value_or(QString()));
    if (assign(signedOut_, std::move(reason))) emit signedOutChanged();
}

void AppStore::setFlash(std::optional<Flash> value) {
    if (assign(flash_, std::move(value))) emit flashChanged();
}

void AppStore::setReturnTo(std::optional<QString> address) {
    if (assign(returnTo_, std::move(address))) emit returnToChanged();
}

void AppStore::setEntered(const std::optional<QString>& subjectId) {
    std::optional<EnteredSubject> value;
    // The stamp is wall time, so the same subject set again later differs in atMs and still emits
    // enteredChanged.
    if (subjectId) value = EnteredSubject{*subjectId, clock_.wallMs()};
    if (assign(entered_, std::move(value))) emit enteredChanged();
}

void AppStore::setSchoolName(const QString& name) {
    if (assign(schoolName_, name)) emit schoolNameChanged();
}

void AppStore::setSchoolLogo(std::optional<QString> url) {
    if (assign(schoolLogo_, std::move(url))) emit schoolLogoChanged();
}

void AppStore::setDraftUsername(const QString& name) {
    if (assign(draftUsername_, name)) emit draftUsernameChanged();
}

void AppStore::clearSignIn() {
    // Each step emits only its own signal, and only for fields that were set.
    setPending(std::nullopt);
    setDeviceLimit(std::nullopt);
    setDraftUsername(QString());
    setNotice(std::nullopt);     // a notice about the previous ticket must not greet the next account
    setSignedOut(std::nullopt);  // deletes the note
}

void AppStore::reset() {
    clearSignIn();
    // The only difference from resetForSignIn is that returnTo is cleared as well.
    setReturnTo(std::nullopt);
}

void AppStore::resetForSignIn() {
    clearSignIn();
}

QVariant AppStore::pendingValue() const {
    if (!pending_) return {};
    // The map has four keys: slipPassword is not among them, and kind is an invalid QVariant when
    // unknown.
    return QVariantMap{
        {QStringLiteral("ticket"), pending_->ticket},
        {QStringLiteral("fullName"), pending_->fullName},
        {QStringLiteral("kind"), optionalText(pending_->kind)},
        {QStringLiteral("username"), pending_->username},
    };
}

QVariant AppStore::deviceLimitValue() const {
    if (!deviceLimit_) return {};
    return QVariantMap{
        {QStringLiteral("ticket"), deviceLimit_->ticket},
        {QStringLiteral("devices"), deviceLimit_->devices},
        {QStringLiteral("maxDevices"), deviceLimit_->maxDevices},
    };
}

QString AppStore::noticeName() const {
    // SignInNotice has a single value, so any notice maps to "deviceExpired".
    return notice_ ? QStringLiteral("deviceExpired") : QString();
}

QVariant AppStore::flashValue() const {
    if (!flash_) return {};
    QVariantMap map{
        {QStringLiteral("kind"), flash_->kind == Flash::Kind::Success ? QStringLiteral("success") : QStringLiteral("info")},
        {QStringLiteral("title"), flash_->title},
    };
    // Optional fields that are absent are left out of the map, not set to null; the same holds for
    // quizTitle below.
    if (flash_->text) map.insert(QStringLiteral("text"), *flash_->text);
    if (flash_->review) {
        QVariantMap review{
            {QStringLiteral("subjectId"), flash_->review->subjectId},
            {QStringLiteral("sessionId"), flash_->review->sessionId},
        };
        if (flash_->review->quizTitle) review.insert(QStringLiteral("quizTitle"), *flash_->review->quizTitle);
        map.insert(QStringLiteral("review"), review);
    }
    return map;
}

QVariant AppStore::returnToValue() const { return optionalText(returnTo_); }

QVariant AppStore::enteredValue() const {
    if (!entered_) return {};
    return QVariantMap{
        {QStringLiteral("subjectId"), entered_->subjectId},
        {QStringLiteral("at"), entered_->atMs},
    };
}

QVariant AppStore::schoolLogoValue() const { return optionalText(schoolLogo_); }

} // namespace vl::frame
