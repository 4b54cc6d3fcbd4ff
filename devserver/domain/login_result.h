#pragma once
// What the sign-in operations answer: a `LoginResult` with a status, or a refusal that the
// GraphQL layer turns into an error with `extensions.code` and `extensions.reason`.
#include "devserver/domain/domain_enums.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <variant>
#include <vector>

namespace vl::dev {

struct Refusal {
    QString code;     // UNAUTHENTICATED, BAD_REQUEST, …
    QString reason;   // extensions.reason, or empty
    QString message;
    std::optional<SignedOutReason> revokedReason;  // with reason SESSION_REVOKED
};

struct Viewer {
    QString id;
    QString fullName;
    QString givenName;
    AccountKind kind = AccountKind::Teacher;
    QStringList roles;  // AdminRole names
    QString schoolCode;
    QString schoolName;
    QString schoolLogoUrl;  // empty without a logo
};

struct PendingAccount {
    QString fullName;
    QString givenName;
    AccountKind kind = AccountKind::Teacher;
};

struct DeviceEntry {
    QString id;
    QString label;
    DevicePlatform platform = DevicePlatform::MacOs;
    std::optional<qint64> lastSeenAtMs;
    bool current = false;
};

struct DeviceLimit {
    QString ticket;
    int maxDevices = 0;
    DeviceEntry current;               // the machine asking; not registered yet
    std::vector<DeviceEntry> others;   // the account's open machines, most recently used first
};

struct FieldError {
    QString field;
    QString code;
    QString message;
};

struct LoginResult {
    LoginStatus status = LoginStatus::InvalidCredentials;
    QString message;  // empty = null
    QString sessionToken;
    QString passwordChangeTicket;
    std::optional<PendingAccount> pendingAccount;
    std::optional<Viewer> viewer;
    std::optional<DeviceLimit> deviceLimit;
    std::vector<FieldError> fieldErrors;
    std::optional<int> retryAfterSeconds;  // with RATE_LIMITED
};

using LoginAnswer = std::variant<LoginResult, Refusal>;

} // namespace vl::dev
