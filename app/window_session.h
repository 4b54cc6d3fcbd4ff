#pragma once
// One run of the window's frame: application store, router, GraphQL client with its normalised
// cache and session-lost handler, control channel, toasts, the session read the routes wait for,
// and the screen on show, built from the screen registry. "Tải lại" throws the whole object away
// and builds a new one; what must survive (the bridge, the window's in-memory storage, the texts)
// lives in the AppWindow.
//
// The services are owned in dependency order and destroyed in reverse: the screen on show goes
// first, then what it used (the channel before the client it reports to, the client before the
// cache it writes).
#include "app/frame/boot_cover_controller.h"
#include "app/frame/frame_services.h"
#include "app/frame/screen_registry.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

namespace vl {

class TextBridge;
namespace bridge { class Bridge; }
namespace api { class ApiClient; class SessionCredentials; class Transport; }
namespace api::cache { class CachedApiClient; class NormalizedCache; }
namespace frame {
class AppStore;
class DeepLinkFollower;
class Router;
class RouteCrashReporter;
class ScreenFrame;
class WindowStorage;
class WindowVisibility;
}
namespace rt { class RtLink; class WindowChannel; }
namespace signin { class SignOut; }
namespace ui { class ToastQueue; }
namespace day { class QuizAccessReader; }

// What a window session is built from; everything but the test seams is required.
struct WindowSessionSetup {
    bridge::Bridge* bridge = nullptr;
    frame::WindowStorage* storage = nullptr;
    const frame::ScreenRegistry* screens = nullptr;
    TextBridge* texts = nullptr;
    const Clock* clock = nullptr;
    TimerFactory* timers = nullptr;
    Random* random = nullptr;
    // Runs a callback after the window's next frame is drawn.
    frame::BootCover::FrameHook nextFrame;
    // The scheme of the join links this window follows (the main window's); empty: none.
    QString deepLinkScheme;
    // Test seams: the GraphQL transport and the control channel's link. Empty: the real ones.
    std::function<std::unique_ptr<api::Transport>()> transport{};
    std::function<std::unique_ptr<rt::RtLink>()> rtLink{};
};

class WindowSession : public QObject, private frame::SessionActions {
    Q_OBJECT
    // The screen on show: {"source": QML file, "properties": {"frame", "model"?}, "name": …}.
    Q_PROPERTY(QVariantMap screen READ screen NOTIFY screenChanged)
    // What every screen's QML is given besides its model.
    Q_PROPERTY(QObject* frame READ frameObject CONSTANT)
    // The cover over the first screen, released by the frame's rules.
    Q_PROPERTY(QObject* bootCover READ bootCoverObject CONSTANT)
    // The crash state of the screen on show.
    Q_PROPERTY(QObject* routeCrash READ routeCrashObject CONSTANT)
    Q_PROPERTY(QObject* toasts READ toastsObject CONSTANT)
    Q_PROPERTY(QObject* router READ routerObject CONSTANT)
public:
    explicit WindowSession(WindowSessionSetup setup, QObject* parent = nullptr);
    ~WindowSession() override;

    // Opens the first address and reads the session.
    void start(const QString& address);

    frame::AppStore* store() const { return store_.get(); }
    frame::Router* router() const { return router_.get(); }
    api::cache::CachedApiClient* cachedApi() const { return cached_.get(); }
    api::SessionCredentials* credentials() const { return credentials_.get(); }
    rt::WindowChannel* channel() const { return channel_.get(); }
    const frame::FrameServices& services() const { return *services_; }

    QVariantMap screen() const { return screen_; }
    QString screenName() const { return screenName_; }
    QObject* screenModel() const { return model_.get(); }
    QString screenTitle() const;
    // The room language of the screen on show ("vi", "en"; empty outside the room screens).
    QString screenLanguage() const;

    QObject* frameObject() const;
    QObject* bootCoverObject() const;
    QObject* routeCrashObject() const;
    QObject* toastsObject() const;
    QObject* routerObject() const;

    // The window is shown (not minimised or hidden): screens that poll read only while it is.
    void setWindowVisible(bool visible);
    bool windowVisible() const;

    // A QML message raised while the screen was on show; one that breaks the screen shows the
    // route crash screen (once per screen).
    void screenMessage(const QString& description);
    // A callback of the event loop (a timer, an API answer) threw: the screen on show may be
    // half-updated, so the route crash screen stands in for it (once per screen).
    void callbackFailed(const QString& where, const QString& what);

    // "Tải lại": the window rebuilds its session.
    Q_INVOKABLE void restart() { emit restartRequested(); }

signals:
    void screenChanged();
    void screenTitleChanged();
    void restartRequested();

private:
    // SessionActions
    void storeToken(const QString& token, std::function<void(bool saved)> done) override;
    void signedIn() override;
    void signOut() override;
    bool signingOut() const override;
    std::optional<QString> signedOutAnswer() const override { return answeredSignedOutReason_; }
    void forgetSignedOutAnswer() override { answeredSignedOutReason_.reset(); }

    void createServices();
    // Reads the viewer (ClassroomMe, cache-first); the routes follow its answer.
    void readSession();
    // The window is signed out (session lost, sign-out): the routes see no viewer, the control
    // channel stops, and the window goes to `route`.
    void leaveSessionFor(const QString& route);
    // Follows the router: builds the screen of the route on show (once per navigation, never
    // inside itself: a navigation made while a screen is built is followed right after).
    void followRoute();
    void showScreen();
    void followQuizAccess();
    Q_SLOT void updateTitle();

    WindowSessionSetup setup_;
    // In dependency order: each may use those above it.
    std::unique_ptr<frame::AppStore> store_;
    std::unique_ptr<frame::Router> router_;
    std::unique_ptr<api::Transport> transport_;
    std::unique_ptr<api::SessionCredentials> credentials_;
    std::unique_ptr<api::cache::NormalizedCache> cache_;
    std::unique_ptr<api::ApiClient> api_;
    std::unique_ptr<api::cache::CachedApiClient> cached_;
    std::unique_ptr<rt::WindowChannel> channel_;
    std::unique_ptr<ui::ToastQueue> toasts_;
    std::unique_ptr<signin::SignOut> signOut_;
    std::unique_ptr<frame::BootCover> bootCover_;
    std::unique_ptr<frame::RouteCrashReporter> routeCrash_;
    std::unique_ptr<frame::ScreenFrame> frame_;
    std::unique_ptr<frame::WindowVisibility> visibility_;
    std::unique_ptr<frame::FrameServices> services_;
    std::unique_ptr<day::QuizAccessReader> quizAccess_;
    std::unique_ptr<frame::DeepLinkFollower> deepLinks_;
    // The screen on show: its model goes first.
    QString screenKey_;
    QString screenName_;
    QVariantMap screen_;
    quint64 screenSerial_ = 0;
    bool screenFailed_ = false;
    std::unique_ptr<QObject> model_;

    bool following_ = false;
    bool followAgain_ = false;
    std::optional<QString> answeredSignedOutReason_;
    quint64 readSerial_ = 0;
};

} // namespace vl
