#pragma once
// The join screen ("/j"): redeems the window's join link without a single button, says who is
// joining what, and sends the viewer on; or says why the link can't be used; or, after a link
// session ended, says so. Steps: "entering", "confirm", "failure", "signedOut".
// With a session already signed in, the link's account is asked first: a link of another account
// waits on "confirm" (naming that account) for one press before it is redeemed.
#include "day/join/join_link_store.h"
#include "day/join/join_rules.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

namespace vl {
class Clock;
class TextTable;
class Timer;
class TimerFactory;
namespace api::cache { class CachedApiClient; }
namespace frame { class WindowStorage; }
} // namespace vl

namespace vl::day {

// A redemption that has not answered in this long shows the network failure.
inline constexpr qint64 kJoinWaitMs = 30'000;
// The early link's count-down is refreshed this often.
inline constexpr qint64 kJoinClockMs = 30'000;

struct JoinHooks {
    // The shell's device: platform ("MACOS"/"WINDOWS") and label.
    std::function<void(std::function<void(const QString& platform, const QString& label)>)> deviceInfo{};
    // Keeps the session token in the credential store; `done(false)` when it could not be kept.
    std::function<void(const QString& token, std::function<void(bool saved)> done)> storeToken{};
    // The new session starts on `address` (the window reads the viewer again first).
    std::function<void(const QString& address)> go{};
    // "Về trang đăng nhập".
    std::function<void()> toSignIn{};
    // "Về Lớp của tôi" from the other-account question.
    std::function<void()> toMyDay{};
};

struct JoinSetup {
    api::cache::CachedApiClient* api = nullptr;
    frame::WindowStorage* windowStorage = nullptr;
    const TextTable* texts = nullptr;
    const Clock* clock = nullptr;
    TimerFactory* timers = nullptr;
    JoinHooks hooks;
};

class JoinController : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(JoinController)
    QML_UNCREATABLE("Made by the window for its screen.")
    Q_PROPERTY(QString step READ step NOTIFY changed)
    Q_PROPERTY(QString failure READ failureName NOTIFY changed)
    Q_PROPERTY(QString heroTitle READ heroTitle NOTIFY changed)
    Q_PROPERTY(QString heroBy READ heroBy NOTIFY changed)
    Q_PROPERTY(QString schoolName READ schoolName NOTIFY changed)
    Q_PROPERTY(QString heading READ heading NOTIFY changed)
    Q_PROPERTY(QString sessionTitle READ sessionTitle NOTIFY changed)
    Q_PROPERTY(QString when READ when NOTIFY changed)
    Q_PROPERTY(QString viewerName READ viewerName NOTIFY changed)
    Q_PROPERTY(QString roleText READ roleText NOTIFY changed)
    Q_PROPERTY(QString prepLine READ prepLine NOTIFY changed)
    Q_PROPERTY(QString replacedLine READ replacedLine NOTIFY changed)
    Q_PROPERTY(QString messageTitle READ messageTitle NOTIFY changed)
    Q_PROPERTY(QString messageText READ messageText NOTIFY changed)
    Q_PROPERTY(QString tone READ tone NOTIFY changed)
    Q_PROPERTY(bool canRetry READ canRetry NOTIFY changed)
    Q_PROPERTY(QString screenTitle READ screenTitle NOTIFY changed)
    Q_PROPERTY(QString linkAccountName READ linkAccountName NOTIFY changed)
    Q_PROPERTY(QString confirmText READ confirmText NOTIFY changed)
    Q_PROPERTY(QString confirmGo READ confirmGo NOTIFY changed)
public:
    explicit JoinController(JoinSetup setup, QObject* parent = nullptr);
    ~JoinController() override;

    QString step() const;
    QString failureName() const;
    QString heroTitle() const;
    QString heroBy() const;
    QString schoolName() const;
    QString heading() const;
    QString sessionTitle() const;
    QString when() const;
    QString viewerName() const { return viewerName_; }
    QString roleText() const;
    QString prepLine() const;
    QString replacedLine() const;
    QString messageTitle() const;
    QString messageText() const;
    QString tone() const;
    bool canRetry() const;
    QString screenTitle() const;
    // The other-account question: whose link this is, and the signed-in account it replaces.
    QString linkAccountName() const { return step_ == Step::Confirm ? linkAccountName_ : QString(); }
    QString confirmText() const;
    QString confirmGo() const;

    // The one press of the other-account question: the link is redeemed.
    Q_INVOKABLE void proceed();
    // The other way out of that question: the link is forgotten and My Day opens.
    Q_INVOKABLE void toMyDay();
    // "Thử lại" (offered for rate limits, network and server failures): redeems again.
    Q_INVOKABLE void retry();
    // "Về trang đăng nhập" on the end screen: the link is forgotten.
    Q_INVOKABLE void toSignIn();
    // The route was shown again: a new link in the store starts over; the same one is ignored.
    void followStore();

signals:
    void changed();

private:
    enum class Step { Entering, Confirm, Failure, SignedOut };

    void start();
    // A signed-in session: the link's account is asked first; none: the link is redeemed.
    void checkAccount();
    void linkStatus(quint64 attempt, const QString& viewerId, const QString& viewerName);
    void redeem();
    void redeemed(quint64 attempt, const QJsonObject& answer);
    void fail(JoinFailure failure, std::optional<JoinTarget> target = std::nullopt,
              std::optional<QString> validFrom = std::nullopt);
    void goNow();
    void setStep(Step step);

    JoinSetup setup_;
    JoinLinkStore store_;
    QString token_;  // the link being redeemed; never logged
    bool started_ = false;
    bool left_ = false;  // "Về Lớp của tôi" was pressed
    quint64 attempt_ = 0;
    Step step_ = Step::Entering;
    std::optional<JoinRole> role_;
    std::optional<JoinTarget> target_;
    QString viewerName_;
    QString destination_;
    QString replacedName_;
    QString linkAccountName_;     // the other-account question
    QString signedInName_;
    JoinFailure failure_ = JoinFailure::LinkInvalid;
    std::optional<QString> validFrom_;
    // The end screen.
    JoinSignedOutReason endReason_ = JoinSignedOutReason::SessionEnded;
    QString endedAt_;
    bool byMe_ = false;
    // Where the redeemed link goes, and the session it entered.
    JoinGo go_;
    JoinEntered entered_;
    std::unique_ptr<Timer> wait_;
    std::unique_ptr<Timer> hold_;
    std::unique_ptr<Timer> clockTick_;
};

} // namespace vl::day
