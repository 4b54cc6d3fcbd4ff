/*
 * Tests the command name table and WindowPermissions: every command's name round-trips and yields
 * allow-/deny- names built from it, only exact names parse, a deny beats an allow, unknown grant
 * names are reported, and revoke forgets a window.
 */
#include "shell/commands/window_permissions.h"

#include "common/testing/qt_printers.h"

#include <gtest/gtest.h>

namespace {

using vl::shell::ShellCommand;
using vl::shell::WindowPermissions;

TEST(ShellCommands, NamesAndPermissionsFollowTheCommandName) {
    const struct {
        ShellCommand command;
        const char* name;
        const char* allow;
        const char* deny;
    } rows[] = {
        {ShellCommand::SecretGet, "secret_get", "allow-secret-get", "deny-secret-get"},
        {ShellCommand::SecretSet, "secret_set", "allow-secret-set", "deny-secret-set"},
        {ShellCommand::SecretDelete, "secret_delete", "allow-secret-delete", "deny-secret-delete"},
        {ShellCommand::DeviceInfo, "device_info", "allow-device-info", "deny-device-info"},
        {ShellCommand::OpenLink, "open_link", "allow-open-link", "deny-open-link"},
        {ShellCommand::ShareSurface, "share_surface", "allow-share-surface", "deny-share-surface"},
        {ShellCommand::UpdateCheck, "update_check", "allow-update-check", "deny-update-check"},
        {ShellCommand::UpdateInstall, "update_install", "allow-update-install", "deny-update-install"},
        {ShellCommand::UpdateSetInRoom, "update_set_in_room", "allow-update-set-in-room", "deny-update-set-in-room"},
    };
    // Fails first if a command is added without a row here, so the table must list every command.
    ASSERT_EQ(vl::shell::allShellCommands().size(), qsizetype(std::size(rows)));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(vl::shell::shellCommandName(row.command), QLatin1String(row.name));
        EXPECT_EQ(vl::shell::shellCommandFromName(QLatin1String(row.name)), row.command);
        EXPECT_EQ(vl::shell::allowPermission(row.command), QLatin1String(row.allow));
        EXPECT_EQ(vl::shell::denyPermission(row.command), QLatin1String(row.deny));
    }
}

TEST(ShellCommands, OnlyExactNamesAreCommands) {
    // Each near miss differs from a real name by case, separator or trailing space, or is not a
    // command name at all.
    for (const char* name : {"", "SECRET_GET", "secret-get", "secret_get ", "get_current", "plugin:deep-link|get_current"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(vl::shell::shellCommandFromName(QLatin1String(name)).has_value());
    }
}

TEST(WindowPermissions, AWindowRunsOnlyWhatItWasAllowedAndNotDenied) {
    WindowPermissions permissions;
    permissions.grantAllCommands(QStringLiteral("main"));
    for (ShellCommand command : vl::shell::allShellCommands()) {
        EXPECT_TRUE(permissions.allows(QStringLiteral("main"), command));
        // board-2 has no entry yet, so allows finds no window and answers false.
        EXPECT_FALSE(permissions.allows(QStringLiteral("board-2"), command));  // never granted
    }

    // Granting only allow-open-link opens that one command and leaves the rest closed.
    EXPECT_TRUE(permissions.grant(QStringLiteral("board-2"), {QStringLiteral("allow-open-link")}));
    EXPECT_TRUE(permissions.allows(QStringLiteral("board-2"), ShellCommand::OpenLink));
    EXPECT_FALSE(permissions.allows(QStringLiteral("board-2"), ShellCommand::SecretGet));

    // A deny wins over an allow, whichever came first.
    EXPECT_TRUE(permissions.grant(QStringLiteral("board-2"), {QStringLiteral("deny-open-link")}));
    EXPECT_FALSE(permissions.allows(QStringLiteral("board-2"), ShellCommand::OpenLink));
    // A deny on main closes only SecretGet; the allow-secret-set from grantAllCommands still
    // works.
    EXPECT_TRUE(permissions.grant(QStringLiteral("main"), {QStringLiteral("deny-secret-get")}));
    EXPECT_FALSE(permissions.allows(QStringLiteral("main"), ShellCommand::SecretGet));
    EXPECT_TRUE(permissions.allows(QStringLiteral("main"), ShellCommand::SecretSet));
}

TEST(WindowPermissions, UnknownNamesAreReportedAndIgnored) {
    WindowPermissions permissions;
    // Only allow-device-info is a command permission: fs-read is no command, allow-secret_get uses
    // the underscore name, and secret-get lacks the prefix; grant returns false yet keeps the
    // valid one.
    EXPECT_FALSE(permissions.grant(QStringLiteral("w"), {QStringLiteral("allow-device-info"), QStringLiteral("allow-fs-read"),
                                                          QStringLiteral("allow-secret_get"), QStringLiteral("secret-get")}));
    EXPECT_TRUE(permissions.allows(QStringLiteral("w"), ShellCommand::DeviceInfo));
    EXPECT_FALSE(permissions.allows(QStringLiteral("w"), ShellCommand::SecretGet));
}

TEST(WindowPermissions, RevokeForgetsTheWindow) {
    WindowPermissions permissions;
    permissions.grant(QStringLiteral("w"), {QStringLiteral("allow-device-info")});
    // revoke removes the window's entry, so it allows nothing, as if it had never been granted
    // anything.
    permissions.revoke(QStringLiteral("w"));
    EXPECT_FALSE(permissions.allows(QStringLiteral("w"), ShellCommand::DeviceInfo));
}

} // namespace
