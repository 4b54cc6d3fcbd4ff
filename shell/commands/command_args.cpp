/*
 * Named-argument readers return nullopt when the key is absent or holds another JSON type, with no
 * conversion between types; invalidArgumentText builds the matching error message.
 */
#include "shell/commands/command_args.h"

#include <QJsonValue>

namespace vl::shell {

QString invalidArgumentText(const QString& command, const QString& key) {
    // %1 takes the key and %2 the command, matching the header's example text.
    return QStringLiteral("invalid args `%1` for command `%2`").arg(key, command);
}

std::optional<QString> stringArgument(const QJsonObject& args, const QString& key) {
    const QJsonValue value = args.value(key);
    if (!value.isString()) return std::nullopt;
    return value.toString();
}

std::optional<bool> boolArgument(const QJsonObject& args, const QString& key) {
    const QJsonValue value = args.value(key);
    if (!value.isBool()) return std::nullopt;
    return value.toBool();
}

} // namespace vl::shell
