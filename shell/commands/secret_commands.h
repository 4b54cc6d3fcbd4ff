#pragma once
// The rules of secret_get / secret_set / secret_delete over a SecretStore: which names and values
// are accepted, in which order they are checked, and how a missing entry answers.
#include "shell/command_invoker.h"
#include "shell/commands/secret_store.h"

#include <QString>

namespace vl::shell {

inline constexpr int kSecretValueMaxBytes = 512;

// How long one credential-store call may take before its caller is told that it failed (an unlock
// prompt left open, a credential service that hangs).
inline constexpr qint64 kSecretCallDeadlineMs = 10'000;

QString invalidSecretNameText();   // "tên bí mật không hợp lệ"
QString invalidSecretValueText();  // "giá trị không hợp lệ"
// The error of a call that missed its deadline: "the credential store did not answer in time".
QString secretStoreTimeoutText();

// Only "session-token" and "device-key" are kept in the store.
bool isAllowedSecretName(const QString& name);
// 1 to 512 bytes of UTF-8.
bool isValidSecretValue(const QString& value);

// The refusal text for the arguments, or a null string when the store may be asked.
// The value is checked before the name.
QString refuseSecretSet(const QString& name, const QString& value);
QString refuseSecretName(const QString& name);

// Blocking: call on a worker thread.
CommandResult secretGet(SecretStore& store, const QString& name);       // text, or null when missing
CommandResult secretSet(SecretStore& store, const QString& name, const QString& value);
CommandResult secretDelete(SecretStore& store, const QString& name);    // a missing entry succeeds

} // namespace vl::shell
