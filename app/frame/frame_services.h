#pragma once
// What a window gives every screen: one set of references to the window session's services,
// built once per session and handed to each feature's screen factory. None of them is optional:
// a feature never falls back to the real clock or skips a missing service.
#include <functional>
#include <optional>

#include <QString>


namespace vl {
class Clock;
class Random;
class TextTable;
class TimerFactory;
namespace api::cache { class CachedApiClient; }
namespace bridge { class Bridge; }
namespace rt { class RtClient; }
namespace ui { class ToastQueue; }
} // namespace vl

namespace vl::frame {

class AppStore;
class Router;
class WindowStorage;
class WindowVisibility;

// The window's ways into and out of a sign-in session, run by the window session.
class SessionActions {
public:
    virtual ~SessionActions() = default;
    // Keeps the new session token in the credential store; `done(false)` when it could not be kept.
    virtual void storeToken(const QString& token, std::function<void(bool saved)> done) = 0;
    // The server accepted the sign-in and the token is kept: the window reads the new session and
    // opens "/" (or the address kept to reopen).
    virtual void signedIn() = 0;
    // The sign-out flow ("Đăng xuất"); it leaves the screen.
    virtual void signOut() = 0;
    // Whether the sign-out flow is running.
    virtual bool signingOut() const = 0;
    // The signed-out reason of the last session read that found no viewer (mapped; none when the
    // answer gave none), shown once by the sign-in screen.
    virtual std::optional<QString> signedOutAnswer() const = 0;
    virtual void forgetSignedOutAnswer() = 0;
};

struct FrameServices {
    api::cache::CachedApiClient& api;   // the window's GraphQL client with its normalised cache
    AppStore& store;                    // the window's application store
    Router& navigation;                 // push, replace, back, forward; the current route
    rt::RtClient& channel;              // the window's control channel (session channels mount on it)
    bridge::Bridge& bridge;             // the only way to the shell
    SessionActions& session;
    const Clock& clock;
    TimerFactory& timers;
    Random& random;
    const TextTable& texts;             // the application's Vietnamese table
    ui::ToastQueue& toasts;             // the window's one toast queue
    WindowStorage& windowStorage;       // in memory, survives "Tải lại", gone with the window
    const WindowVisibility& visibility; // whether the window is shown (screens that poll follow it)
};

} // namespace vl::frame
