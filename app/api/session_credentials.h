#pragma once
// The session token and device key the requests carry, kept in memory after the first read so
// that no request waits on the credential store. Every change of the token starts a new
// generation; requests are tagged with the generation they were sent with, so a late answer
// to an old session can be told apart from the current one. One instance may serve every
// window of the process.
//
// A read of the credential store that does not answer within kCredentialReadBoundMs fails every
// request waiting for it (they fail as `network`, never go out without a token); the next request
// reads again.
#include "app/bridge/bridge.h"
#include "common/timer.h"

#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vl::api {

// How long a request waits for the first read of the credential store (an unlock prompt left
// open, a credential service that hangs); a little longer than the shell's own deadline for
// one store call, so the shell's clearer error normally arrives first.
inline constexpr qint64 kCredentialReadBoundMs = 15'000;

// The error text of a read that did not answer within the bound.
QString credentialReadTimeoutText();

struct Credentials {
    std::optional<QString> token;  // no value when no token is stored
    QString deviceKey;
    quint64 generation = 0;
};

class SessionCredentials : public QObject {
    Q_OBJECT
public:
    explicit SessionCredentials(bridge::Bridge& bridge, QObject* parent = nullptr);
    // `timers` bound the store read (kCredentialReadBoundMs).
    SessionCredentials(bridge::Bridge& bridge, TimerFactory& timers, QObject* parent = nullptr);
    ~SessionCredentials() override;

    // The credentials for one request: at once from memory once known, else after reading the
    // store (callers asking during the read wait for the same read). A store failure fails the
    // call with the store's text and is not remembered: the next request reads again. A read
    // that does not answer within the bound fails with credentialReadTimeoutText(); its late
    // answer is dropped.
    void prepare(bridge::Reply<Credentials> reply);

    bool isLoaded() const { return loaded_; }
    quint64 generation() const { return generation_; }
    // The token in memory (no value when none, or before the first read).
    std::optional<QString> token() const { return token_; }

    // Stores a new token (sign-in, join link): memory follows once the store has it, so a
    // failed write leaves the previous session in place. An empty token deletes it (as deleteToken).
    void setToken(const QString& token, bridge::Reply<bridge::Empty> reply = {});
    // Forgets the token at once and deletes it from the store (sign-out).
    void deleteToken(bridge::Reply<bridge::Empty> reply = {});
    // Ends the session of `generation`: like deleteToken, but only while that generation is
    // current; a newer session is never touched. Starts a new generation even when no token was
    // stored, so every request sent before counts as old. False when `generation` is not current.
    bool endSession(quint64 generation, bridge::Reply<bridge::Empty> reply = {});
    // Reads the store again on the next request (after another process or window changed it).
    void reload();

signals:
    void generationChanged(quint64 generation);

private:
    void startRead();
    void finishRead();
    void readTimedOut();
    void bump();

    bridge::Bridge& bridge_;
    std::unique_ptr<Timer> readBound_;
    std::optional<QString> token_;
    QString deviceKey_;
    quint64 generation_ = 0;
    bool loaded_ = false;
    bool tokenKnown_ = false;  // memory holds the token (read, or written since)

    // The read in progress.
    bool reading_ = false;
    quint64 readSerial_ = 0;
    int partsLeft_ = 0;
    std::optional<QString> readToken_;
    QString readKey_;
    QString readError_;
    std::vector<bridge::Reply<Credentials>> waiting_;
};

// The session token for the control channel's subprotocol list (rt::TokenReader): from memory
// once known, so a reconnection does not read the credential store again. Answers the token
// (empty when none is stored), or no value when it could not be read in time or `credentials`
// is gone.
using TokenAnswer = std::function<void(std::optional<QString> token)>;
std::function<void(TokenAnswer answer)> sessionTokenReader(SessionCredentials& credentials);

} // namespace vl::api
