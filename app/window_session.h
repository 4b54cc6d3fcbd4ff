#pragma once
// One run of the window's frame: application store, router, GraphQL client with its normalised
// cache and session-lost handler, the session read the routes wait for, and the view-models of
// the screens on show. "Tải lại" throws the whole object away and builds a new one; what must
// survive (the bridge, the window's in-memory storage) lives in the AppWindow.
#include "app/frame/boot_cover_controller.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>

namespace vl {

namespace bridge { class Bridge; }
namespace api { class ApiClient; class NetworkTransport; class SessionCredentials; }
namespace api::cache { class CachedApiClient; class NormalizedCache; }
namespace frame { class AppStore; class Router; class RouteCrashReporter; }
namespace signin { class SignInModel; class FirstPasswordModel; class DeviceLimitModel; class SignOut; struct SessionHooks; }
namespace rt { class WindowChannel; }
namespace day { class MyDayController; }
class WindowStorage;

class WindowSession : public QObject {
    Q_OBJECT
    // The sign-in screen's model while the sign-in route shows; null otherwise.
    Q_PROPERTY(QObject* signIn READ signInObject NOTIFY screensChanged)
    // The first-password and device-limit screens' models while they show; null otherwise.
    Q_PROPERTY(QObject* firstPassword READ firstPasswordObject NOTIFY screensChanged)
    Q_PROPERTY(QObject* deviceLimit READ deviceLimitObject NOTIFY screensChanged)
    // My Day's controller while it shows; null otherwise.
    Q_PROPERTY(QObject* myDay READ myDayObject NOTIFY screensChanged)
    // Sign-out, offered by the signed-in screens.
    Q_PROPERTY(QObject* signOut READ signOutObject CONSTANT)
    // The cover over the first screen, released by the frame's rules.
    Q_PROPERTY(QObject* bootCover READ bootCoverObject CONSTANT)
    // The crash state of the screen on show.
    Q_PROPERTY(QObject* routeCrash READ routeCrashObject CONSTANT)
public:
    // `nextFrame` runs a callback after the window's next frame is drawn.
    WindowSession(bridge::Bridge& bridge, WindowStorage& storage, frame::BootCover::FrameHook nextFrame,
                  QObject* parent = nullptr);
    ~WindowSession() override;

    // Opens the first address and reads the session.
    void start(const QString& address);

    frame::AppStore* store() const { return store_; }
    frame::Router* router() const { return router_; }
    api::ApiClient* api() const { return api_; }
    api::cache::CachedApiClient* cachedApi() const { return cached_; }
    api::SessionCredentials* credentials() const { return credentials_; }

    QObject* signInObject() const;
    QObject* firstPasswordObject() const;
    QObject* deviceLimitObject() const;
    QObject* signOutObject() const;
    QObject* myDayObject() const;
    // The window is shown (not minimised or hidden): screens that poll read only while it is.
    void setWindowVisible(bool visible);
    // The window's control channel (the live screens' session channels mount on its client).
    rt::WindowChannel* channel() const { return channel_; }
    QObject* bootCoverObject() const;
    QObject* routeCrashObject() const;

    // "Tải lại": the window rebuilds its session.
    Q_INVOKABLE void restart() { emit restartRequested(); }

signals:
    void screensChanged();
    void restartRequested();

private:
    void createFrame(frame::BootCover::FrameHook nextFrame);
    // Reads the viewer (ClassroomMe, cache-first); the routes follow its answer.
    void readSession();
    void followRoute();
    void signedIn();
    // The window is signed out (session lost, sign-out): the routes see no viewer, the control
    // channel stops, and the window goes to `route`.
    void leaveSessionFor(const QString& route);
    signin::SessionHooks sessionHooks();
    // Builds the model of the screen on show and drops the models of screens no longer shown.
    void followTicketScreens(const QString& screen);
    void followSignIn(bool onSignIn);
    void followMyDay(bool onMyDay);

    bridge::Bridge& bridge_;
    WindowStorage& storage_;
    frame::AppStore* store_ = nullptr;
    frame::Router* router_ = nullptr;
    api::NetworkTransport* transport_ = nullptr;
    api::SessionCredentials* credentials_ = nullptr;
    std::unique_ptr<api::cache::NormalizedCache> cache_;
    api::ApiClient* api_ = nullptr;
    api::cache::CachedApiClient* cached_ = nullptr;
    frame::BootCover* bootCover_ = nullptr;
    frame::RouteCrashReporter* routeCrash_ = nullptr;
    rt::WindowChannel* channel_ = nullptr;
    signin::SignOut* signOut_ = nullptr;
    QPointer<signin::SignInModel> signIn_;
    QPointer<signin::FirstPasswordModel> firstPassword_;
    QPointer<signin::DeviceLimitModel> deviceLimit_;
    QPointer<day::MyDayController> myDay_;
    bool windowVisible_ = true;
    std::optional<QString> cachedSignedOutReason_;
    quint64 readSerial_ = 0;
};

} // namespace vl
