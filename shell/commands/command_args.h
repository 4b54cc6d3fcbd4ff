#pragma once
// Reading a command's named arguments; a missing or wrongly typed argument is an error.
#include <QJsonObject>
#include <QString>
#include <optional>

namespace vl::shell {

// "invalid args `name` for command `secret_get`"
QString invalidArgumentText(const QString& command, const QString& key);

std::optional<QString> stringArgument(const QJsonObject& args, const QString& key);
std::optional<bool> boolArgument(const QJsonObject& args, const QString& key);

} // namespace vl::shell
