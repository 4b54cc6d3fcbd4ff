#pragma once
// The session-lost handler: runs the plan of planSessionLoss once per loss, however many
// requests fail together, and never for an old session (a report tagged with an older token
// generation is ignored, so it cannot delete a newer token or sign the new session out).
#include "app/api/session_credentials.h"
#include "app/api/session_loss.h"
#include "common/clock.h"

#include <QString>
#include <functional>
#include <optional>

namespace vl::api {

// The application's side of the handler. Missing entries are skipped.
struct SessionLostHooks {
    std::function<std::optional<SignedOutReason>()> storedReason{};  // the application store's signed-out reason
    std::function<bool()> linkSessionEntered{};  // the join link store has an entered session
    std::function<bool()> linkEndStored{};       // the join link store already holds an end state
    std::function<void()> resetStore{};          // resets the application store
    std::function<void(SignedOutReason reason, const QString& atIso)> storeLinkEnd{};
    std::function<void(SignedOutReason reason)> setSignedOut{};  // also writes the signed-out note
    std::function<void()> clearCache{};
    std::function<void(const QString& route)> navigate{};
};

class SessionLostHandler {
public:
    SessionLostHandler(SessionCredentials& credentials, const Clock& clock = SystemClock::instance());

    void setHooks(SessionLostHooks hooks) { hooks_ = std::move(hooks); }

    // A loss with `reason`, seen by a request of token generation `generation` (the current
    // generation when none is given). True when the handler ran; false when it was ignored:
    // already running, or the generation is no longer current.
    bool report(std::optional<SignedOutReason> reason, std::optional<quint64> generation = std::nullopt);

    bool isRunning() const { return running_; }

private:
    SessionCredentials& credentials_;
    const Clock& clock_;
    SessionLostHooks hooks_;
    bool running_ = false;
};

} // namespace vl::api
