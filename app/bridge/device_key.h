#pragma once
// The device key: 32 random bytes in base64url without padding, created once per machine and kept
// in the credential store (entry "device-key"). One store per process, shared by every window.
#include "app/bridge/result.h"
#include "app/bridge/shell_channel.h"
#include "common/random.h"

#include <QObject>
#include <vector>

namespace vl::bridge {

inline constexpr char kDeviceKeySecret[] = "device-key";
inline constexpr int kDeviceKeyBytes = 32;

// Standard base64 with '+' → '-', '/' → '_' and every '=' dropped (43 characters for 32 bytes).
QString deviceKeyFromBytes(const QByteArray& bytes);

class DeviceKeyStore : public QObject {
    Q_OBJECT
public:
    // `random` must be a cryptographic source (SystemRandom in the client).
    explicit DeviceKeyStore(Random& random, QObject* parent = nullptr);

    // The key: from memory after the first success; otherwise read from the credential store,
    // and created and stored when missing. Callers that ask while a read or creation is under
    // way wait for it and get the same key (or the same error). Errors are not cached.
    void get(const ShellChannel& shell, Reply<QString> reply);

    // The key once known, else empty.
    QString cached() const { return cached_; }

private:
    void onRead(const ShellChannel& shell, const shell::CommandResult& r);
    void finish(const Result<QString>& result);

    Random& random_;
    QString cached_;
    bool inFlight_ = false;
    std::vector<Reply<QString>> waiting_;
};

} // namespace vl::bridge
