/*
 * Declares eight domain enumerations and, for each one, an enumName overload and a parse function.
 * Both are defined in domain_enums.cpp by scanning a per-type table. Enumerators are declared in
 * the alphabetical order of their wire names, matching the tables.
 */
#pragma once
// The school API's enumerations that the school's own records use, with their wire names.
#include <QString>
#include <optional>

namespace vl::dev {

enum class AccountKind { Parent, Staff, Student, Teacher };
enum class LoginStatus {
    AppStudentsOnly,
    DeviceLimitReached,
    InvalidCredentials,
    InvalidNewPassword,
    NotConsoleAccount,
    Ok,
    PasswordChangeRequired,
    RateLimited,
    StudentUseApp,
    TicketExpired,
};
// Sent as extensions.revokedReason in an error object when a refusal carries one.
enum class SignedOutReason {
    Expired,
    LinkSwitch,
    Locked,
    Logout,
    PasswordReset,
    PolicyReduced,
    SessionCancelled,
    SessionEnded,
    UserChoice,
};
enum class DevicePlatform { Android, IpadOs, MacOs, Web, Windows };
enum class Surface { Classroom, Console };
enum class ClientKind { App, Web };
enum class Gender { Female, Male };
enum class ClassRole { Assistant, MainTeacher, Student };

// Wire names ("TEACHER", "DEVICE_LIMIT_REACHED", …).
QString enumName(AccountKind value);
QString enumName(LoginStatus value);
QString enumName(SignedOutReason value);
QString enumName(DevicePlatform value);
QString enumName(Surface value);
QString enumName(ClientKind value);
QString enumName(Gender value);
QString enumName(ClassRole value);

// The value of an exact wire name, or nullopt.
std::optional<AccountKind> parseAccountKind(const QString& name);
std::optional<LoginStatus> parseLoginStatus(const QString& name);
std::optional<SignedOutReason> parseSignedOutReason(const QString& name);
std::optional<DevicePlatform> parseDevicePlatform(const QString& name);
std::optional<Surface> parseSurface(const QString& name);
std::optional<ClientKind> parseClientKind(const QString& name);
std::optional<Gender> parseGender(const QString& name);
std::optional<ClassRole> parseClassRole(const QString& name);

} // namespace vl::dev
