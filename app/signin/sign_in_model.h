#pragma once
// The sign-in screen: step 1 finds the school by its code (looked up 700 ms after the last
// change), step 2 sends the user name and password and acts on the sign-in result.
#include <QtQml/qqmlregistration.h>
#include "app/signin/school_banner_model.h"
#include "app/signin/school_code.h"
#include "app/signin/session_hooks.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>

namespace vl {
class Clock;
class TextTable;
class Timer;
class TimerFactory;
namespace api { struct ApiResult; }
namespace api::cache { class CachedApiClient; }
namespace frame { class AppStore; }
}

namespace vl::signin {

inline constexpr int kLookupDelayMs = 700;

struct RecentSchoolEntry {
    QString code;
    QString name;
    QString logoUrl;  // absolute; empty when none
};

// The screen's side effects, supplied by the window: the session hooks it shares with the
// first-password and device-limit screens, and its own. Missing entries are skipped.
struct SignInHooks : SessionHooks {
    // The machine's platform ("WINDOWS"/"MACOS") and label.
    std::function<void(std::function<void(const QString& platform, const QString& label)>)> deviceInfo{};
    // Remembers the code, and the school among the recent ones when its name is known.
    std::function<void(const QString& code, const QString& name, const QString& logoUrl)> rememberSchool{};
    // A server logo path made absolute.
    std::function<QString(const QString& path)> assetUrl{};
    // The school's web address for a code.
    std::function<QString(const QString& code)> schoolWebAddress{};
    // Opens the student app's link (a link isStudentAppLink accepts); `done(false)` when nothing
    // on this machine could open it. Without it the link counts as not opened.
    std::function<void(const QString& url, std::function<void(bool opened)> done)> openStudentApp{};
    // A submit dropped the signed-out reason: the window forgets its cached copy too, so the
    // previous user's reason does not come back on the next sign-in screen.
    std::function<void()> forgetSignedOutReason{};
};

struct SignInSetup {
    api::cache::CachedApiClient* api = nullptr;
    frame::AppStore* store = nullptr;
    TimerFactory* timers = nullptr;
    const TextTable* texts = nullptr;
    const Clock* clock = nullptr;  // the banner's greeting and date; required
    QString rememberedCode;
    QList<RecentSchoolEntry> recentSchools;
    std::optional<QString> cachedSignedOutReason;  // mapped signedOutReason of the session read
    SignInHooks hooks;
};

class SignInModel : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(SignInModel)
    QML_UNCREATABLE("Made by the window for its screen.")
    Q_PROPERTY(int step READ step NOTIFY changed)
    Q_PROPERTY(QString code READ code NOTIFY changed)
    Q_PROPERTY(QString codeState READ codeStateText NOTIFY changed)
    Q_PROPERTY(QString codeHint READ codeHint NOTIFY changed)
    Q_PROPERTY(bool codeHintIsError READ codeHintIsError NOTIFY changed)
    Q_PROPERTY(QString codePlaceholder READ codePlaceholder CONSTANT)
    Q_PROPERTY(bool canContinue READ canContinue NOTIFY changed)
    Q_PROPERTY(QString schoolName READ schoolName NOTIFY changed)
    Q_PROPERTY(QString schoolLogo READ schoolLogo NOTIFY changed)
    Q_PROPERTY(QString notYourSchool READ notYourSchool NOTIFY changed)
    Q_PROPERTY(QVariantList recentSchools READ recentSchools CONSTANT)
    Q_PROPERTY(QString username READ username NOTIFY changed)
    Q_PROPERTY(QString usernameError READ usernameError NOTIFY changed)
    Q_PROPERTY(QString passwordError READ passwordError NOTIFY changed)
    Q_PROPERTY(QString passwordHint READ passwordHint NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString alertTitle READ alertTitle NOTIFY changed)
    Q_PROPERTY(QString alertText READ alertText NOTIFY changed)
    Q_PROPERTY(bool alertRetry READ alertRetry NOTIFY changed)
    Q_PROPERTY(QString banner READ banner NOTIFY changed)
    Q_PROPERTY(QString bannerTone READ bannerTone NOTIFY changed)
    // A student signed in while a subject link was waiting: the alert offers the student app.
    Q_PROPERTY(bool studentAppAvailable READ studentAppAvailable NOTIFY changed)
    // Shown under the alert once the student app was asked to open.
    Q_PROPERTY(QString studentAppNote READ studentAppNote NOTIFY changed)
    // The school banner: the looked-up school, else the screen's hero title.
    Q_PROPERTY(vl::signin::SchoolBannerModel* schoolBanner READ schoolBanner CONSTANT)
public:
    explicit SignInModel(SignInSetup setup, QObject* parent = nullptr);
    ~SignInModel() override;

    int step() const { return step_; }
    QString code() const { return code_; }
    CodeState codeState() const;
    QString codeStateText() const { return codeStateName(codeState()); }
    QString codeHint() const;
    bool codeHintIsError() const;
    QString codePlaceholder() const;
    bool canContinue() const;
    QString schoolName() const;
    QString schoolLogo() const;
    QString notYourSchool() const;
    QVariantList recentSchools() const;
    QString username() const { return username_; }
    QString usernameError() const { return busy_ ? QString() : usernameError_; }
    QString passwordError() const { return busy_ ? QString() : passwordError_; }
    QString passwordHint() const;
    bool busy() const { return busy_; }
    QString alertTitle() const { return alertTitle_; }
    QString alertText() const { return alertText_; }
    bool alertRetry() const { return alertRetry_; }
    QString banner() const;
    SchoolBannerModel* schoolBanner() const { return schoolBanner_; }
    QString bannerTone() const;  // "info" or "warning"
    bool studentAppAvailable() const { return !studentAppLink_.isEmpty(); }
    QString studentAppNote() const { return studentAppNote_; }

    // Step 1.
    Q_INVOKABLE void setCode(const QString& typed);
    Q_INVOKABLE void leaveCode();
    Q_INVOKABLE void next();
    Q_INVOKABLE void chooseRecent(int index);
    // The system is online again: failed lookups are dropped and looked up again.
    Q_INVOKABLE void online();
    // Step 2.
    Q_INVOKABLE void changeSchool();
    Q_INVOKABLE void setUsername(const QString& name);
    Q_INVOKABLE void setPassword(const QString& password);
    Q_INVOKABLE void submit();
    // "Mở ứng dụng Velinora": opens the student app on the waiting subject.
    Q_INVOKABLE void openStudentApp();

signals:
    void changed();
    // Moves focus: "code", "username", "password" or "title".
    void focusRequested(const QString& field);

private:
    const CodeLookup* lookupOf(const QString& code) const;
    void armLookup();
    void lookup(const QString& code);
    void goToStep(int step, const QString& focus);
    void setAlert(const QString& titleKey, const QString& textKey, bool retry = false);
    void setAlertText(const QString& title, const QString& text, bool retry);
    void sendLogin(const QString& platform, const QString& label);
    void onLogin(const api::ApiResult& result);
    void onFailure(const api::ApiResult& result);
    QString t(const QString& key) const;

    SignInSetup setup_;
    SchoolBannerModel* const schoolBanner_;
    std::unique_ptr<Timer> timer_;
    int step_ = 1;
    QString code_;
    QHash<QString, CodeLookup> lookups_;
    QHash<QString, bool> inFlight_;
    bool codeSubmitted_ = false;
    QString username_;
    QString password_;
    QString usernameError_;
    QString passwordError_;
    bool busy_ = false;
    QString alertTitle_;
    QString alertText_;
    bool alertRetry_ = false;
    QString studentAppLink_;
    QString studentAppNote_;
    // The code whose name the store waits for; shared with the lookups in flight, which name the
    // school in the store even when this screen has been left for the next one.
    std::shared_ptr<QString> nameWanted_ = std::make_shared<QString>();
    std::optional<QString> cachedReason_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace vl::signin
