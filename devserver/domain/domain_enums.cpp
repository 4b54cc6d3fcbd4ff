/*
 * Converts the domain enumerations to and from their upper-case wire names. Each enumeration has
 * one constant table of value–name pairs, listed alphabetically by name, and one generic helper
 * scans it in each direction. Each public enumName or parse function only passes its own table to
 * the matching helper. Adding an enumerator means adding its pair to the table and raising the
 * count in the table's type.
 */
#include "devserver/domain/domain_enums.h"

#include <array>
#include <utility>

namespace vl::dev {
namespace {

// One table per enumeration. N must equal the number of pairs listed, because any slot without an
// initializer would hold the first enumerator with a null name.
template <typename E, std::size_t N>
using Names = std::array<std::pair<E, const char*>, N>;

// The same wire name can appear in different tables, such as "STUDENT" here and in kClassRoles.
// Lookups never cross tables, so this causes no clash.
constexpr Names<AccountKind, 4> kAccountKinds{{
    {AccountKind::Parent, "PARENT"},
    {AccountKind::Staff, "STAFF"},
    {AccountKind::Student, "STUDENT"},
    {AccountKind::Teacher, "TEACHER"},
}};
constexpr Names<LoginStatus, 10> kLoginStatuses{{
    {LoginStatus::AppStudentsOnly, "APP_STUDENTS_ONLY"},
    {LoginStatus::DeviceLimitReached, "DEVICE_LIMIT_REACHED"},
    {LoginStatus::InvalidCredentials, "INVALID_CREDENTIALS"},
    {LoginStatus::InvalidNewPassword, "INVALID_NEW_PASSWORD"},
    {LoginStatus::NotConsoleAccount, "NOT_CONSOLE_ACCOUNT"},
    {LoginStatus::Ok, "OK"},
    {LoginStatus::PasswordChangeRequired, "PASSWORD_CHANGE_REQUIRED"},
    {LoginStatus::RateLimited, "RATE_LIMITED"},
    {LoginStatus::StudentUseApp, "STUDENT_USE_APP"},
    {LoginStatus::TicketExpired, "TICKET_EXPIRED"},
}};
constexpr Names<SignedOutReason, 9> kSignedOutReasons{{
    {SignedOutReason::Expired, "EXPIRED"},
    {SignedOutReason::LinkSwitch, "LINK_SWITCH"},
    {SignedOutReason::Locked, "LOCKED"},
    {SignedOutReason::Logout, "LOGOUT"},
    {SignedOutReason::PasswordReset, "PASSWORD_RESET"},
    {SignedOutReason::PolicyReduced, "POLICY_REDUCED"},
    {SignedOutReason::SessionCancelled, "SESSION_CANCELLED"},
    {SignedOutReason::SessionEnded, "SESSION_ENDED"},
    {SignedOutReason::UserChoice, "USER_CHOICE"},
}};
constexpr Names<DevicePlatform, 5> kPlatforms{{
    {DevicePlatform::Android, "ANDROID"},
    {DevicePlatform::IpadOs, "IPADOS"},
    {DevicePlatform::MacOs, "MACOS"},
    {DevicePlatform::Web, "WEB"},
    {DevicePlatform::Windows, "WINDOWS"},
}};
constexpr Names<Surface, 2> kSurfaces{{{Surface::Classroom, "CLASSROOM"}, {Surface::Console, "CONSOLE"}}};
constexpr Names<ClientKind, 2> kClients{{{ClientKind::App, "APP"}, {ClientKind::Web, "WEB"}}};
constexpr Names<Gender, 2> kGenders{{{Gender::Female, "FEMALE"}, {Gender::Male, "MALE"}}};
constexpr Names<ClassRole, 3> kClassRoles{{
    {ClassRole::Assistant, "ASSISTANT"},
    {ClassRole::MainTeacher, "MAIN_TEACHER"},
    {ClassRole::Student, "STUDENT"},
}};

// Linear scan that returns the first pair whose value matches. For example,
// LoginStatus::DeviceLimitReached matches the second entry of kLoginStatuses and gives
// "DEVICE_LIMIT_REACHED". A value missing from the table gives an empty QString.
template <typename E, std::size_t N>
QString nameIn(const Names<E, N>& names, E value) {
    for (const auto& [v, name] : names)
        if (v == value) return QString::fromLatin1(name);
    return {};
}

// Exact, case-sensitive comparison against each Latin-1 name. "CONSOLE" gives Surface::Console,
// while "Console" or a name with padding gives nullopt.
template <typename E, std::size_t N>
std::optional<E> valueIn(const Names<E, N>& names, const QString& name) {
    for (const auto& [v, text] : names)
        if (name == QLatin1String(text)) return v;
    return std::nullopt;
}

} // namespace

// Each overload picks its table by argument type, so a missing table entry shows up only as an
// empty name at run time.
QString enumName(AccountKind value) { return nameIn(kAccountKinds, value); }
QString enumName(LoginStatus value) { return nameIn(kLoginStatuses, value); }
QString enumName(SignedOutReason value) { return nameIn(kSignedOutReasons, value); }
QString enumName(DevicePlatform value) { return nameIn(kPlatforms, value); }
QString enumName(Surface value) { return nameIn(kSurfaces, value); }
QString enumName(ClientKind value) { return nameIn(kClients, value); }
QString enumName(Gender value) { return nameIn(kGenders, value); }
QString enumName(ClassRole value) { return nameIn(kClassRoles, value); }

// The parse functions are named per type because overloading on a QString argument alone could not
// choose the enumeration.
std::optional<AccountKind> parseAccountKind(const QString& name) { return valueIn(kAccountKinds, name); }
std::optional<LoginStatus> parseLoginStatus(const QString& name) { return valueIn(kLoginStatuses, name); }
std::optional<SignedOutReason> parseSignedOutReason(const QString& name) { return valueIn(kSignedOutReasons, name); }
std::optional<DevicePlatform> parseDevicePlatform(const QString& name) { return valueIn(kPlatforms, name); }
std::optional<Surface> parseSurface(const QString& name) { return valueIn(kSurfaces, name); }
std::optional<ClientKind> parseClientKind(const QString& name) { return valueIn(kClients, name); }
std::optional<Gender> parseGender(const QString& name) { return valueIn(kGenders, name); }
std::optional<ClassRole> parseClassRole(const QString& name) { return valueIn(kClassRoles, name); }

} // namespace vl::dev
