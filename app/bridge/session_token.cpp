/*
 * Reads and writes the credential store's session token entry through shell secret commands. Each
 * function sends one command and turns the shell's answer into a Result for its reply.
 */
#include "app/bridge/session_token.h"

namespace vl::bridge {

std::optional<QString> secretText(const QJsonValue& value) {
    // A stored empty string counts as no token, the same as a null or non-string answer.
    if (!value.isString() || value.toString().isEmpty()) return std::nullopt;
    return value.toString();
}

void getToken(const ShellChannel& shell, Reply<std::optional<QString>> reply) {
    shell.call(QStringLiteral("secret_get"), {{QStringLiteral("name"), QLatin1String(kSessionTokenSecret)}},
               [reply = std::move(reply)](const shell::CommandResult& r) {
                   if (!r.ok()) return reply(Result<std::optional<QString>>::failure(r.error));
                   reply(Result<std::optional<QString>>::success(secretText(r.value)));
               });
}

void setToken(const ShellChannel& shell, const QString& token, Reply<Empty> reply) {
    QJsonObject args{{QStringLiteral("name"), QLatin1String(kSessionTokenSecret)}};
    QString command = QStringLiteral("secret_delete");
    // QString() and "" are both isEmpty, so either one sends secret_delete with only the name
    // field.
    if (!token.isEmpty()) {
        command = QStringLiteral("secret_set");
        args.insert(QStringLiteral("value"), token);
    }
    shell.call(command, args, [reply = std::move(reply)](const shell::CommandResult& r) {
        // The default reply is an empty std::function, and calling an empty one throws
        // bad_function_call.
        if (!reply) return;
        reply(r.ok() ? Result<Empty>::success() : Result<Empty>::failure(r.error));
    });
}

} // namespace vl::bridge
