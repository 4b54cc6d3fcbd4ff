#pragma once
// The operating system's credential store, one entry per secret name under one service.
// Implementations block until the store answers and may be called from any worker thread;
// never call them on the UI thread.
#include <QString>

namespace vl::shell {

// Service name of every entry (the application's bundle identifier).
inline constexpr char kSecretService[] = "vn.velinora.edu.classroom";

struct SecretOutcome {
    enum class Kind { Ok, NotFound, Failed };
    Kind kind = Kind::Ok;
    QString value;  // the stored text, for a successful get
    QString error;  // the store's own error text, for Failed

    static SecretOutcome ok(QString value = QString()) { return {Kind::Ok, std::move(value), QString()}; }
    static SecretOutcome notFound() { return {Kind::NotFound, QString(), QString()}; }
    static SecretOutcome failed(QString error) { return {Kind::Failed, QString(), std::move(error)}; }
};

class SecretStore {
public:
    virtual ~SecretStore() = default;
    // Ok with the value, NotFound when there is no entry, Failed otherwise.
    virtual SecretOutcome get(const QString& name) = 0;
    // Ok or Failed; replaces an existing entry.
    virtual SecretOutcome set(const QString& name, const QString& value) = 0;
    // Ok, NotFound when there was no entry, or Failed.
    virtual SecretOutcome remove(const QString& name) = 0;
};

} // namespace vl::shell
