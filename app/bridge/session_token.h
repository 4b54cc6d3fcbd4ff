#pragma once
// The session token in the credential store (entry "session-token"), reached through the shell.
#include "app/bridge/result.h"
#include "app/bridge/shell_channel.h"

#include <optional>

namespace vl::bridge {

inline constexpr char kSessionTokenSecret[] = "session-token";

// The stored token, or no value when the entry does not exist. A credential store error fails
// the call with the store's text; it is not turned into "no token" here.
void getToken(const ShellChannel& shell, Reply<std::optional<QString>> reply);

// Stores a non-empty token; an empty or null token deletes the entry.
void setToken(const ShellChannel& shell, const QString& token, Reply<Empty> reply = {});

// The text of a secret_get answer: a non-empty string, or no value (null, missing, other types).
std::optional<QString> secretText(const QJsonValue& value);

} // namespace vl::bridge
