#pragma once
// Builds the main window: QML engine, fonts, image providers and texts, and the window's frame:
// application store, router, window title, GraphQL client with the session-lost handler, and the
// session read that the routes wait for.
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>

class QQmlApplicationEngine;
class QQuickWindow;

namespace vl {

namespace bridge { class Bridge; }
namespace api { class ApiClient; class NetworkTransport; class SessionCredentials; }
namespace frame { class AppStore; class Router; class WindowTitle; }
namespace signin { class SignInModel; }
class TextBridge;

class AppWindow : public QObject {
    Q_OBJECT
    // The sign-in screen's model while the sign-in route shows; null otherwise.
    Q_PROPERTY(QObject* signIn READ signInObject NOTIFY signInChanged)
public:
    explicit AppWindow(QObject* parent = nullptr);
    ~AppWindow() override;

    // Creates the frame and the engine and shows the window; false when the QML failed to load.
    // The bridge must be set first.
    bool open();

    QQuickWindow* window() const;
    // Shows the window above the others and asks for focus (a second launch of the application).
    void bringToFront();
    // The window's gateway to the shell; the window owns it.
    void setBridge(std::unique_ptr<bridge::Bridge> bridge);
    bridge::Bridge* bridge() const { return bridge_.get(); }
    QQmlApplicationEngine* engine() const { return engine_.get(); }
    frame::Router* router() const { return router_; }

    QObject* signInObject() const;

signals:
    void signInChanged();

private:
    void createFrame();
    // Reads the viewer (ClassroomMe) from the network; the routes follow its answer.
    void readSession();
    void followRoute();
    void signedIn();

    std::unique_ptr<bridge::Bridge> bridge_;
    std::unique_ptr<QQmlApplicationEngine> engine_;
    TextBridge* texts_;
    frame::AppStore* store_ = nullptr;
    frame::Router* router_ = nullptr;
    frame::WindowTitle* title_ = nullptr;
    api::NetworkTransport* transport_ = nullptr;
    api::SessionCredentials* credentials_ = nullptr;
    api::ApiClient* api_ = nullptr;
    QPointer<signin::SignInModel> signIn_;
    std::optional<QString> cachedSignedOutReason_;
    quint64 readSerial_ = 0;
};

} // namespace vl
