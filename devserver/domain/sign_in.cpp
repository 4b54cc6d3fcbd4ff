/*
 * Checks credentials and turns them into sessions bound to one machine. login normalises the
 * school code and user name, consults the failure limiters, verifies the password and filters the
 * account by client and surface; then it either admits the machine or returns a single-use ticket.
 * A ticket leads to completeFirstPassword or resolveDeviceLimit, and both end in admit, which may
 * answer with a fresh device-limit ticket. authenticate, me and logout take a session token
 * together with the machine key, and honour a token only on the machine that holds it. The store
 * keeps every secret by digest; its plain text is returned once.
 */
#include "devserver/domain/sign_in.h"

#include "common/keys.h"
#include "devserver/domain/password_hash.h"
#include "devserver/domain/password_rules.h"
#include "devserver/domain/school_lookup.h"
#include "devserver/domain/secret_tokens.h"

#include <algorithm>
#include <stdexcept>

namespace vl::dev {
namespace {

// login answers with this for unknown users, wrong passwords and locked accounts alike, so these
// cases read the same.
const QString kInvalidCredentials = QStringLiteral("Mã trường, tên đăng nhập hoặc mật khẩu chưa đúng.");
const QString kRateLimited = QStringLiteral("Đã thử quá nhiều lần. Chờ ít phút rồi thử lại.");
const QString kTicketExpired = QStringLiteral("Phiên đăng nhập này đã hết hạn — đăng nhập lại.");
const QString kInvalidNewPassword = QStringLiteral("Mật khẩu mới chưa đạt yêu cầu.");
// Used when a request carries no device, or when a label is empty once cleaned.
const QString kDefaultLabel = QStringLiteral("Máy tính");
const QString kBrowserLabel = QStringLiteral("Trình duyệt");

// Sets only status and message; callers fill in tokens, tickets or lists afterwards.
LoginResult withStatus(LoginStatus status, const QString& message = {}) {
    LoginResult result;
    result.status = status;
    result.message = message;
    return result;
}

// Only called for NotConsoleAccount. On the console it means the account has no admin role;
// elsewhere parents and other accounts get their own wording.
QString notConsoleMessage(const Account& account, Surface surface) {
    if (surface == Surface::Console)
        return QStringLiteral("Tài khoản này không dùng được trang quản lý của trường.");
    if (account.kind == AccountKind::Parent)
        return QStringLiteral("Tài khoản phụ huynh không dùng để dạy lớp. Phụ huynh theo dõi việc học của con trên ứng dụng Velinora.");
    return QStringLiteral("Tài khoản này chưa được phân công lớp nào. Nhờ nhà trường phân công rồi đăng nhập lại.");
}

// The label as shown to people: control characters dropped, white space collapsed.
QString labelText(const QString& label) {
    QString out;
    // Tab and newline are control characters but also white space, so they are kept here and
    // simplified() turns them into single spaces: "  Mac\t\x07 Book\n " becomes "Mac Book".
    for (const QChar c : label)
        if (c.category() != QChar::Other_Control || c.isSpace()) out += c;
    return out.simplified();
}

// login, completeFirstPassword, resolveDeviceLimit and authenticate answer with this when the key
// is not well formed, before looking at anything else.
Refusal deviceKeyMissing() {
    return {QStringLiteral("BAD_REQUEST"), QStringLiteral("DEVICE_KEY_MISSING"),
            QStringLiteral("Máy này chưa gửi khoá thiết bị."), std::nullopt};
}

// A refusal with an empty reason, used for malformed input such as a missing or over-long label.
Refusal badRequest(const QString& message) { return {QStringLiteral("BAD_REQUEST"), {}, message, std::nullopt}; }

// An existing machine in the device-limit list; the final false marks it as not the machine
// asking.
DeviceEntry entryOf(const Device& device) {
    return {device.id, device.label, device.platform, device.lastSeenAtMs, false};
}

} // namespace

// Each limiter takes its count and window from the policy. With the defaults, after five failures
// on one typed name within 15 minutes, the next attempt is held back.
SignIn::SignIn(SchoolStore& store, const Clock& clock, Random& random, SignInPolicy policy)
    : store_(store),
      clock_(clock),
      random_(random),
      policy_(policy),
      usernameFailures_(policy.usernameFailures, policy.usernameWindowMs),
      accountFailures_(policy.accountFailures, policy.accountWindowMs),
      newPasswordFailures_(policy.newPasswordFailures, policy.newPasswordWindowMs) {}

// A school code with no school still yields a viewer, with an empty school name and logo.
Viewer SignIn::viewerOf(const Account& account) const {
    const School* school = store_.school(account.schoolCode);
    return {account.id,         account.fullName,   account.givenName(),
            account.kind,       account.adminRoles, account.schoolCode,
            school ? school->name : QString(), school ? school->logoUrl() : QString()};
}

// forSession chooses which table is checked for a collision, sessions or tickets; after 64
// colliding draws it throws instead of looping.
QString SignIn::uniqueSecret(bool forSession) {
    // 256 random bits do not collide; a broken random source must not hang the server either.
    for (int attempt = 0; attempt < 64; ++attempt) {
        const QString secret = newSecretToken(random_);
        const QByteArray digest = secretDigest(secret);
        if (!(forSession ? store_.hasSession(digest) : store_.hasTicket(digest))) return secret;
    }
    throw std::runtime_error("the random source keeps repeating itself");
}

// Rounds the wait up to whole seconds, never below one: 0 or 1 ms gives 1 s, 1001 ms gives 2 s,
// 900000 ms gives 900 s.
LoginResult SignIn::rateLimited(qint64 waitMs) const {
    LoginResult result = withStatus(LoginStatus::RateLimited, kRateLimited);
    result.retryAfterSeconds = int((std::max<qint64>(waitMs, 1) + 999) / 1000);
    return result;
}

// Decides by client first, then kind, then surface. The app admits students only, and students are
// refused everywhere else. The console needs an admin role. Other surfaces admit teachers, staff
// who teach something, and parents with no linked children. A null result means no refusal.
std::optional<LoginStatus> SignIn::surfaceRefusal(const Account& account, Surface surface, ClientKind client) const {
    if (client == ClientKind::App)
        return account.kind == AccountKind::Student ? std::nullopt : std::optional(LoginStatus::AppStudentsOnly);
    if (account.kind == AccountKind::Student) return LoginStatus::StudentUseApp;
    if (surface == Surface::Console)
        return account.adminRoles.isEmpty() ? std::optional(LoginStatus::NotConsoleAccount) : std::nullopt;
    if (account.kind == AccountKind::Teacher) return std::nullopt;
    if (account.kind == AccountKind::Staff && store_.teachesAnything(account.id)) return std::nullopt;
    // A parent whose children are linked follows them in the family app; one not linked to any
    // student yet is let in and told so on the home screen.
    if (account.kind == AccountKind::Parent && account.childIds.isEmpty()) return std::nullopt;
    return LoginStatus::NotConsoleAccount;
}

// Describes the machine before anything is stored. The loop takes the id of the account's existing
// device with the same key digest; a new id is drawn only when none matches.
PendingDevice SignIn::pendingDevice(const Account& account, const QByteArray& keyDigest, const LoginInput& input) {
    PendingDevice device;
    device.keyDigest = keyDigest;
    device.surface = input.surface;
    device.client = input.client;
    if (input.device) {
        device.platform = input.device->platform;
        device.label = labelText(input.device->label);
        if (device.label.isEmpty()) device.label = kDefaultLabel;
    } else {
        device.platform = DevicePlatform::Web;
        device.label = kBrowserLabel;
    }
    // A machine that signs in again keeps its id (and with it its first sign-in time).
    for (const Device* known : store_.devicesOf(account.id))
        if (known->keyDigest == keyDigest) device.id = known->id;
    if (device.id.isEmpty()) device.id = newDeviceId(clock_, random_);
    return device;
}

// The store keeps only the ticket's digest, which expires at now + ticketMs (5 minutes by
// default), and the plain text goes back once. The ticket carries the pending device, so the
// follow-up call admits exactly that machine.
LoginResult SignIn::issueTicket(TicketKind kind, const Account& account, const PendingDevice& device) {
    const QString text = uniqueSecret(false);
    store_.addTicket({secretDigest(text), kind, account.id, device, now() + policy_.ticketMs});
    LoginResult result;
    if (kind == TicketKind::FirstPassword) {
        result.status = LoginStatus::PasswordChangeRequired;
        result.passwordChangeTicket = text;
        result.pendingAccount = PendingAccount{account.fullName, account.givenName(), account.kind};
        return result;
    }
    // The list shows the account's machines with another key, plus the asking machine itself,
    // which has no last-seen time and is flagged current.
    result.status = LoginStatus::DeviceLimitReached;
    DeviceLimit limit;
    limit.ticket = text;
    limit.maxDevices = store_.maxDevicesOf(account);
    limit.current = {device.id, device.label, device.platform, std::nullopt, true};
    for (const Device* open : store_.devicesOf(account.id))
        if (open->keyDigest != device.keyDigest) limit.others.push_back(entryOf(*open));
    result.deviceLimit = std::move(limit);
    return result;
}

// Only machines with a key other than the asking one count. With a limit of 2 and two other
// machines open, 2 >= 2 and a ticket is issued; a machine signing in again with its own key is not
// counted against itself.
LoginResult SignIn::admit(const Account& account, PendingDevice device) {
    const auto others = store_.devicesOf(account.id);
    const auto open = std::count_if(others.begin(), others.end(),
                                    [&](const Device* d) { return d->keyDigest != device.keyDigest; });
    if (open >= store_.maxDevicesOf(account)) return issueTicket(TicketKind::DeviceLimit, account, device);

    const qint64 t = now();
    // The machine's previous session, of this account or another, gives way to the new one.
    if (const Session* previous = store_.sessionOnDevice(device.keyDigest))
        store_.endSession(previous->tokenDigest, std::nullopt, t);

    // The token goes back in plain text; the session is stored under its digest.
    const QString token = uniqueSecret(true);
    store_.addDevice({device.id, account.id, device.keyDigest, device.platform, device.label, t, t});
    store_.addSession({secretDigest(token), account.id, device.id, device.keyDigest, device.surface, device.client, t, t, std::nullopt});

    LoginResult result = withStatus(LoginStatus::Ok);
    result.sessionToken = token;
    result.viewer = viewerOf(account);
    return result;
}

// Unlike admit, this counts no machines and never issues a ticket. The machine's previous session
// is ended first, and its full name is reported only when it belonged to a different account.
LinkSession SignIn::openLinkSession(const Account& account, const QString& deviceKey,
                                    const std::optional<DeviceInput>& device, const QString& scopeSessionId) {
    const qint64 t = now();
    const QByteArray keyDigest = secretDigest(deviceKey);
    LinkSession out;
    if (const Session* previous = store_.sessionOnDevice(keyDigest)) {
        const Account* before = store_.account(previous->accountId);
        if (before && before->id != account.id) out.replacedFullName = before->fullName;
        store_.endSession(previous->tokenDigest, std::nullopt, t);
    }
    LoginInput input;
    input.surface = Surface::Classroom;
    input.client = ClientKind::Web;
    // The label is cut to kMaxLabelChars UTF-16 units rather than refused, and pendingDevice then
    // cleans it like any other label.
    if (device) input.device = DeviceInput{device->platform, device->label.left(kMaxLabelChars)};
    const PendingDevice pending = pendingDevice(account, keyDigest, input);
    out.token = uniqueSecret(true);
    store_.addDevice({pending.id, account.id, keyDigest, pending.platform, pending.label, t, t});
    store_.addSession({secretDigest(out.token), account.id, pending.id, keyDigest, Surface::Classroom, ClientKind::Web, t, t,
                       scopeSessionId});
    return out;
}

LoginAnswer SignIn::login(const LoginInput& input, const QString& deviceKey) {
    // Malformed requests are refused before any limiter is consulted, so they record no failure.
    if (!isWellFormedDeviceKey(deviceKey)) return deviceKeyMissing();
    if (input.surface == Surface::Classroom && !input.device)
        return badRequest(QStringLiteral("Đăng nhập vào lớp học cần thông tin máy."));
    // The cleaned label is counted in code points. " Mac\n\x07" followed by 55 letters and two
    // spaces is 63 raw characters, but it cleans to 59 and passes.
    if (input.device && labelText(input.device->label).toUcs4().size() > kMaxLabelChars)
        return badRequest(QStringLiteral("Tên máy dài quá 60 ký tự."));

    const qint64 t = now();
    // The limiter key joins the normalised code with the trimmed, lower-cased name, so "  Ab " and
    // "ab" at one school share one count.
    const QString code = normalizeSchoolCode(input.schoolCode.value_or(QString()));
    const QString username = input.username.trimmed().toLower();
    const QString usernameKey = code + QLatin1Char('/') + username;
    // The per-name limiter is consulted before the account lookup, so names that match no account
    // are held back the same way.
    if (const auto wait = usernameFailures_.waitMs(usernameKey, t)) return rateLimited(*wait);

    // An invalid school code skips the lookup and goes on as an unknown user.
    const Account* account = isValidSchoolCode(code) ? store_.accountByUsername(code, username) : nullptr;
    if (account) {
        if (const auto wait = accountFailures_.waitMs(account->id, t)) return rateLimited(*wait);
    }
    // An over-long password skips the hash check. Otherwise the check runs against the account's
    // hash or a decoy hash, so the same verification happens whether or not the account exists;
    // `&& account` then refuses the unknown one.
    const bool sizeOk = input.password.size() <= kMaxPasswordChars;
    const bool passwordOk =
        sizeOk && verifyPassword(account ? account->passwordHash : decoyPasswordHash(), input.password) && account;
    // A failure counts against the typed name and, when the account exists, against the account as
    // well.
    if (!passwordOk) {
        usernameFailures_.recordFailure(usernameKey, t);
        if (account) accountFailures_.recordFailure(account->id, t);
        return withStatus(LoginStatus::InvalidCredentials, kInvalidCredentials);
    }
    // A locked account answers like a wrong password, so the sentence does not tell them apart.
    if (account->locked) return withStatus(LoginStatus::InvalidCredentials, kInvalidCredentials);
    // The counters are cleared only after a correct password for an unlocked account, even if the
    // surface check below then refuses.
    usernameFailures_.clear(usernameKey);
    accountFailures_.clear(account->id);

    // Only NotConsoleAccount gets a message; the other refusals carry an empty one.
    if (const auto refusal = surfaceRefusal(*account, input.surface, input.client)) {
        const QString message =
            *refusal == LoginStatus::NotConsoleAccount ? notConsoleMessage(*account, input.surface) : QString();
        return withStatus(*refusal, message);
    }
    const PendingDevice device = pendingDevice(*account, secretDigest(deviceKey), input);
    // A must-change account gets its first-password ticket before any machines are counted; the
    // limit is met later, in admit, once the password is set.
    if (account->mustChangePassword) return issueTicket(TicketKind::FirstPassword, *account, device);
    return admit(*account, device);
}

LoginAnswer SignIn::completeFirstPassword(const QString& ticketText, const QString& newPassword,
                                          const QString& deviceKey) {
    if (!isWellFormedDeviceKey(deviceKey)) return deviceKeyMissing();
    if (newPassword.size() > kMaxPasswordChars) return badRequest(QStringLiteral("Mật khẩu mới dài quá."));
    const qint64 t = now();
    const QByteArray digest = secretDigest(ticketText);
    const Ticket* ticket = store_.ticket(digest, t);
    // The ticket must exist and be unexpired at t, be of the first-password kind and name this
    // machine's key; a mismatch leaves the ticket in place.
    if (!ticket || ticket->kind != TicketKind::FirstPassword || ticket->device.keyDigest != secretDigest(deviceKey))
        return withStatus(LoginStatus::TicketExpired, kTicketExpired);
    Account* account = store_.mutableAccount(ticket->accountId);
    // An account that is gone, locked or no longer due a new password uses up the ticket.
    if (!account || account->locked || !account->mustChangePassword) {
        store_.removeTicket(digest);
        return withStatus(LoginStatus::TicketExpired, kTicketExpired);
    }
    // Only requests holding a valid ticket reach this per-account limit.
    if (const auto wait = newPasswordFailures_.waitMs(account->id, t)) return rateLimited(*wait);

    // The hash still belongs to the slip at this point, so the rules can refuse a new password
    // that matches the slip.
    const QByteArray slipHash = account->passwordHash;
    const auto problems = passwordProblems(
        account->kind, account->fullName, [&](const QString& text) { return verifyPassword(slipHash, text); },
        newPassword);
    // A refused password keeps the ticket, so it can be tried again until it expires or the limit
    // trips. Each problem becomes one field error on newPassword.
    if (!problems.empty()) {
        newPasswordFailures_.recordFailure(account->id, t);
        LoginResult result = withStatus(LoginStatus::InvalidNewPassword, kInvalidNewPassword);
        for (const PasswordProblem& problem : problems)
            result.fieldErrors.push_back({QStringLiteral("newPassword"), problem.code, problem.message});
        return result;
    }
    newPasswordFailures_.clear(account->id);
    // The password is saved before admit, so even a DeviceLimitReached answer leaves the account
    // past its first password.
    account->passwordHash = hashPassword(newPassword);
    account->mustChangePassword = false;
    // `ticket` points into the store, so the device is copied before the ticket is removed.
    const PendingDevice device = ticket->device;
    store_.removeTicket(digest);
    return admit(*account, device);
}

LoginAnswer SignIn::resolveDeviceLimit(const QString& ticketText, const QString& signOutDeviceId,
                                       const QString& deviceKey) {
    if (!isWellFormedDeviceKey(deviceKey)) return deviceKeyMissing();
    const qint64 t = now();
    const QByteArray digest = secretDigest(ticketText);
    const Ticket* ticket = store_.ticket(digest, t);
    // A wrong kind, or another machine's key, leaves the ticket untouched.
    if (!ticket || ticket->kind != TicketKind::DeviceLimit || ticket->device.keyDigest != secretDigest(deviceKey))
        return withStatus(LoginStatus::TicketExpired, kTicketExpired);
    const Account* account = store_.account(ticket->accountId);
    const PendingDevice device = ticket->device;
    // Once kind and machine match, the ticket is used up whatever happens next.
    store_.removeTicket(digest);
    if (!account || account->locked || account->mustChangePassword)
        return withStatus(LoginStatus::TicketExpired, kTicketExpired);

    // Only a machine of the ticket's own account may be signed out; any other id is left alone.
    const Device* chosen = store_.device(signOutDeviceId);
    // The waiting machine's own device is never signed out. An id that is unknown, belongs to
    // another account or is already gone skips the sign-out, and admit decides from the current
    // count.
    if (chosen && chosen->accountId == account->id && chosen->keyDigest != device.keyDigest) {
        // Only the first session found on the chosen device is ended.
        for (const Session* session : store_.sessionsOf(account->id)) {
            if (session->deviceId == chosen->id) {
                store_.endSession(session->tokenDigest, SignedOutReason::UserChoice, t);
                break;
            }
        }
    }
    // admit counts again: if the choice freed a slot the machine gets in; otherwise a new ticket
    // and list are returned.
    return admit(*account, device);
}

AuthAnswer SignIn::authenticate(const QString& token, const QString& deviceKey) {
    if (!isWellFormedDeviceKey(deviceKey)) return deviceKeyMissing();
    const QByteArray keyDigest = secretDigest(deviceKey);
    const qint64 t = now();
    // An empty token is refused with no reason and no store lookup.
    if (token.isEmpty())
        return Refusal{QStringLiteral("UNAUTHENTICATED"), {}, QStringLiteral("Chưa đăng nhập."), std::nullopt};
    const QByteArray digest = secretDigest(token);
    const Session* session = store_.session(digest);
    // Idle expiry is judged only for a request from the session's own machine. With the 30-day
    // default, a session last seen at 0 ends at exactly 30 days, because the test is >=.
    if (session && session->deviceKeyDigest == keyDigest && t - session->lastSeenAtMs >= policy_.sessionIdleMs) {
        store_.endSession(digest, SignedOutReason::Expired, t);
        session = nullptr;
    }
    const Account* account = session ? store_.account(session->accountId) : nullptr;
    if (!session || !account || session->deviceKeyDigest != keyDigest) {
        // A token presented from another machine gets no sign-out reason. Only a machine with no
        // session looks up why it was signed out, and Expired is answered as SESSION_EXPIRED
        // rather than as revoked.
        const auto reason = session ? std::nullopt : store_.signedOutReason(keyDigest, t);
        if (reason && *reason != SignedOutReason::Expired)
            return Refusal{QStringLiteral("UNAUTHENTICATED"), QStringLiteral("SESSION_REVOKED"),
                           QStringLiteral("Phiên đăng nhập đã kết thúc."), reason};
        return Refusal{QStringLiteral("UNAUTHENTICATED"), QStringLiteral("SESSION_EXPIRED"),
                       QStringLiteral("Phiên đăng nhập đã hết hạn."), std::nullopt};
    }
    // Each accepted request moves last-seen forward and restarts the idle window; the session is
    // read again so the answer holds the touched record.
    store_.touchSession(digest, t);
    return AuthSession{account, store_.session(digest)};
}

MeAnswer SignIn::me(const QString& token, const QString& deviceKey) {
    // A malformed key answers with neither a viewer nor a reason.
    if (!isWellFormedDeviceKey(deviceKey)) return {};
    if (!token.isEmpty()) {
        const AuthAnswer auth = authenticate(token, deviceKey);
        if (const auto* ok = std::get_if<AuthSession>(&auth)) return {viewerOf(*ok->account), std::nullopt};
    }
    // Without a usable session, the reason comes from the machine key alone, so it is found even
    // when the token is empty.
    return {std::nullopt, store_.signedOutReason(secretDigest(deviceKey), now())};
}

bool SignIn::logout(const QString& token, const QString& deviceKey) {
    if (token.isEmpty() || !isWellFormedDeviceKey(deviceKey)) return false;
    const QByteArray digest = secretDigest(token);
    const Session* session = store_.session(digest);
    // Only the machine that holds the session can end it; another machine's key or an unknown
    // token gives false and changes nothing.
    if (!session || session->deviceKeyDigest != secretDigest(deviceKey)) return false;
    return store_.endSession(digest, SignedOutReason::Logout, now());
}

} // namespace vl::dev
