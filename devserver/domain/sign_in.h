#pragma once
// Signing in to the school: passwords, first passwords, machines and sessions. Every operation
// reads the time from the injected clock and draws secrets from the injected random source; the
// state lives in the SchoolStore. `deviceKey` is the machine's key from `X-Velinora-Device`.
#include "common/clock.h"
#include "common/random.h"
#include "devserver/domain/attempt_limiter.h"
#include "devserver/domain/login_result.h"
#include "devserver/domain/school_store.h"

#include <QString>
#include <optional>
#include <variant>

namespace vl::dev {

struct SignInPolicy {
    qint64 ticketMs = 5 * 60'000;
    // Failed sign-ins per typed user name (also for names nobody has): a short burst.
    int usernameFailures = 5;
    qint64 usernameWindowMs = 15 * 60'000;
    // Failed sign-ins per existing account: a slow, patient guesser.
    int accountFailures = 20;
    qint64 accountWindowMs = 60 * 60'000;
    // Refused first passwords per account.
    int newPasswordFailures = 10;
    qint64 newPasswordWindowMs = 15 * 60'000;
    // A session unused for this long has expired.
    qint64 sessionIdleMs = 30LL * 24 * 60 * 60'000;
};

struct DeviceInput {
    DevicePlatform platform = DevicePlatform::MacOs;
    QString label;
};

struct LoginInput {
    QString username;
    QString password;
    std::optional<QString> schoolCode;
    ClientKind client = ClientKind::Web;
    Surface surface = Surface::Console;
    std::optional<DeviceInput> device;
};

struct MeAnswer {
    std::optional<Viewer> me;                       // null without a valid session
    std::optional<SignedOutReason> signedOutReason; // why this machine was signed out, when known
};

// A session opened by a join link.
struct LinkSession {
    QString token;
    QString replacedFullName;  // the other account this machine was signed in as; empty: none
};

struct AuthSession {
    const Account* account = nullptr;
    const Session* session = nullptr;
};
using AuthAnswer = std::variant<AuthSession, Refusal>;

class SignIn {
public:
    SignIn(SchoolStore& store, const Clock& clock, Random& random, SignInPolicy policy = {});

    LoginAnswer login(const LoginInput& input, const QString& deviceKey);
    LoginAnswer completeFirstPassword(const QString& ticket, const QString& newPassword, const QString& deviceKey);
    // Signs out `signOutDeviceId` when it is one of the ticket's account's machines, then lets the
    // waiting machine in if there is room now; otherwise answers the current list with a new ticket.
    LoginAnswer resolveDeviceLimit(const QString& ticket, const QString& signOutDeviceId, const QString& deviceKey);
    // Ends the session (noted as LOGOUT for the machine). False when there was none.
    bool logout(const QString& token, const QString& deviceKey);
    MeAnswer me(const QString& token, const QString& deviceKey);

    // The session behind a request, or the refusal to answer with: UNAUTHENTICATED with reason
    // SESSION_REVOKED (and the revoked reason) or SESSION_EXPIRED; DEVICE_KEY_MISSING without a key.
    AuthAnswer authenticate(const QString& token, const QString& deviceKey);

    Viewer viewerOf(const Account& account) const;

    // Signs the machine `deviceKey` in as `account` for the class session `scopeSessionId` only,
    // ending whatever session the machine held. A link session does not count against the
    // account's machines: it serves one class and ends with it. The key must be well formed.
    LinkSession openLinkSession(const Account& account, const QString& deviceKey,
                                const std::optional<DeviceInput>& device, const QString& scopeSessionId);

    static constexpr int kMaxLabelChars = 60;
    static constexpr int kMaxPasswordChars = 256;

private:
    LoginResult admit(const Account& account, PendingDevice device);
    LoginResult issueTicket(TicketKind kind, const Account& account, const PendingDevice& device);
    std::optional<LoginStatus> surfaceRefusal(const Account& account, Surface surface, ClientKind client) const;
    PendingDevice pendingDevice(const Account& account, const QByteArray& keyDigest, const LoginInput& input);
    LoginResult rateLimited(qint64 waitMs) const;
    QString uniqueSecret(bool forSession);
    qint64 now() const { return clock_.wallMs(); }

    SchoolStore& store_;
    const Clock& clock_;
    Random& random_;
    SignInPolicy policy_;
    AttemptLimiter usernameFailures_;
    AttemptLimiter accountFailures_;
    AttemptLimiter newPasswordFailures_;
};

} // namespace vl::dev
