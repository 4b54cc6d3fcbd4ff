/*
 * Applies the secret command rules before the store is touched. A name must be on a two-entry
 * list, and a set value must be 1 to 512 UTF-8 bytes and is checked first. Each store outcome
 * becomes a CommandResult, with NotFound turned into success.
 */
#include "shell/commands/secret_commands.h"

namespace vl::shell {

QString invalidSecretNameText() { return QStringLiteral("tên bí mật không hợp lệ"); }
QString invalidSecretValueText() { return QStringLiteral("giá trị không hợp lệ"); }
QString secretStoreTimeoutText() { return QStringLiteral("the credential store did not answer in time"); }

bool isAllowedSecretName(const QString& name) {
    // Exact, case-sensitive match, so "Session-Token" or a trailing space is refused.
    return name == QLatin1String("session-token") || name == QLatin1String("device-key");
}

bool isValidSecretValue(const QString& value) {
    // Counts UTF-8 bytes: a null or empty string is 0 and refused, and 171 three-byte characters
    // (513 bytes) are too many.
    const qsizetype bytes = value.toUtf8().size();
    return bytes >= 1 && bytes <= kSecretValueMaxBytes;
}

QString refuseSecretName(const QString& name) {
    return isAllowedSecretName(name) ? QString() : invalidSecretNameText();
}

QString refuseSecretSet(const QString& name, const QString& value) {
    if (!isValidSecretValue(value)) return invalidSecretValueText();
    return refuseSecretName(name);
}

CommandResult secretGet(SecretStore& store, const QString& name) {
    // Any non-null refusal text ends the call; the store is asked only when the text is null.
    if (const QString refusal = refuseSecretName(name); !refusal.isNull()) return CommandResult::failure(refusal);
    const SecretOutcome outcome = store.get(name);
    switch (outcome.kind) {
    case SecretOutcome::Kind::Ok: return CommandResult::success(outcome.value);
    // A missing entry succeeds with no value, which reads back as null.
    case SecretOutcome::Kind::NotFound: return CommandResult::success();
    // Failed, and any kind outside the enum, leaves the switch and returns the store's own error
    // text.
    case SecretOutcome::Kind::Failed: break;
    }
    return CommandResult::failure(outcome.error);
}

CommandResult secretSet(SecretStore& store, const QString& name, const QString& value) {
    if (const QString refusal = refuseSecretSet(name, value); !refusal.isNull()) return CommandResult::failure(refusal);
    const SecretOutcome outcome = store.set(name, value);
    if (outcome.kind == SecretOutcome::Kind::Failed) return CommandResult::failure(outcome.error);
    return CommandResult::success();
}

CommandResult secretDelete(SecretStore& store, const QString& name) {
    if (const QString refusal = refuseSecretName(name); !refusal.isNull()) return CommandResult::failure(refusal);
    const SecretOutcome outcome = store.remove(name);
    if (outcome.kind == SecretOutcome::Kind::Failed) return CommandResult::failure(outcome.error);
    return CommandResult::success();
}

} // namespace vl::shell
