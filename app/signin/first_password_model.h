#pragma once
// The first-password screen: a first sign-in with the slip's password sets a personal password
// before anything else. The rules are checked while typing; the server checks them again.
// Neither password is ever written anywhere: they live in this model while the screen shows.
#include <QtQml/qqmlregistration.h>
#include "app/frame/app_store.h"
#include "app/signin/password_rules.h"
#include "app/signin/school_banner_model.h"
#include "app/signin/session_hooks.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <memory>

namespace vl {
class Clock;
class TextTable;
namespace api { struct ApiResult; }
namespace api::cache { class CachedApiClient; }
}

namespace vl::signin {

struct FirstPasswordSetup {
    api::cache::CachedApiClient* api = nullptr;
    frame::AppStore* store = nullptr;  // holds the sign-in ticket (`pending`)
    const TextTable* texts = nullptr;
    const Clock* clock = nullptr;      // the banner's greeting and date; required
    SessionHooks hooks;
};

class FirstPasswordModel : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(FirstPasswordModel)
    QML_UNCREATABLE("Made by the window for its screen.")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString username READ username CONSTANT)
    // One entry per rule: `text`, `met`, and `accessibleText` with its "Ổn: " / "Chưa ổn: " prefix.
    Q_PROPERTY(QVariantList rules READ rules NOTIFY changed)
    Q_PROPERTY(QString newPasswordError READ newPasswordError NOTIFY changed)
    Q_PROPERTY(QString confirmError READ confirmError NOTIFY changed)
    Q_PROPERTY(QString confirmHint READ confirmHint NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString alertTitle READ alertTitle NOTIFY changed)
    Q_PROPERTY(QString alertText READ alertText NOTIFY changed)
    // The alert offers "Về trang đăng nhập" (the ticket ran out or was used).
    Q_PROPERTY(bool alertBackToSignIn READ alertBackToSignIn NOTIFY changed)
    // The ticket was spent on a password this machine then could not keep the sign-in of: the
    // form is done with, only going back to sign-in is left.
    Q_PROPERTY(bool ticketUsed READ ticketUsed NOTIFY changed)
    // The school banner: the store's school, else the screen's hero title.
    Q_PROPERTY(vl::signin::SchoolBannerModel* schoolBanner READ schoolBanner CONSTANT)
public:
    explicit FirstPasswordModel(FirstPasswordSetup setup, QObject* parent = nullptr);
    ~FirstPasswordModel() override;

    // False without a sign-in ticket: the route then goes back to sign-in.
    bool hasTicket() const { return pending_.has_value(); }

    QString title() const;
    QString username() const { return pending_ ? pending_->username : QString(); }
    QVariantList rules() const;
    QString newPasswordError() const;
    QString confirmError() const { return busy_ ? QString() : confirmError_; }
    QString confirmHint() const;
    bool busy() const { return busy_; }
    QString alertTitle() const { return alertTitle_; }
    QString alertText() const { return alertText_; }
    bool alertBackToSignIn() const { return alertBack_; }
    bool ticketUsed() const { return ticketUsed_; }
    SchoolBannerModel* schoolBanner() const { return schoolBanner_; }

    Q_INVOKABLE void setNewPassword(const QString& password);
    Q_INVOKABLE void setConfirm(const QString& password);
    Q_INVOKABLE void submit();
    // Drops the ticket and the notice and returns to sign-in (the user name stays filled in).
    Q_INVOKABLE void backToSignIn();

signals:
    void changed();
    // Moves focus: "newPassword" or "confirm".
    void focusRequested(const QString& field);

private:
    void onAnswer(const api::ApiResult& result);
    void onFailure(const api::ApiResult& result);
    void showFieldError(const QString& message);
    void setAlert(const QString& title, const QString& text, bool back);
    QString t(const QString& key) const;

    FirstPasswordSetup setup_;
    SchoolBannerModel* const schoolBanner_;
    std::optional<frame::PendingSignIn> pending_;
    PasswordRulesInput rulesInput_;
    PasswordNameParts names_;
    bool student_ = false;
    QString password_;
    QString confirm_;
    bool submitted_ = false;
    QString serverError_;  // the server's word on the new password, until it is edited
    QString confirmError_;
    bool busy_ = false;
    QString alertTitle_;
    QString alertText_;
    bool alertBack_ = false;
    bool ticketUsed_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace vl::signin
