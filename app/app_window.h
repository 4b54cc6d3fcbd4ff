#pragma once
// One application window: its QML engine and root, its bridge to the shell, its in-memory
// storage, texts, the window title, and the window's session (frame, GraphQL client, the screen
// on show), which "Tải lại" rebuilds while the bridge, the storage and the texts stay.
#include "app/frame/window_storage.h"

#include <QObject>
#include <QSize>
#include <QString>
#include <memory>

class QQmlApplicationEngine;
class QQuickWindow;

namespace vl {

namespace api { class AllowListedQmlNetworkFactory; }
namespace bridge { class Bridge; }
namespace frame { class Router; class ScreenRegistry; class WindowTitle; }
class TextBridge;
class WindowSession;

struct AppWindowSetup {
    QString label = QStringLiteral("main");  // the shell's name of the window
    QString title;                           // a secondary window's fixed title; empty: the frame's
    QSize size{1366, 820};
    QSize minimumSize{1024, 700};
    QString deepLinkScheme;                  // the main window follows join links of this scheme
};

class AppWindow : public QObject {
    Q_OBJECT
public:
    AppWindow(std::unique_ptr<bridge::Bridge> bridge, const frame::ScreenRegistry& screens,
              AppWindowSetup setup = {}, QObject* parent = nullptr);
    ~AppWindow() override;

    // Creates the session and the window and opens `address`; false when the QML failed to load.
    bool open(const QString& address);

    const QString& label() const { return setup_.label; }
    QQuickWindow* window() const;
    // Shows the window above the others and asks for focus.
    void bringToFront();
    bridge::Bridge* bridge() const { return bridge_.get(); }
    QQmlApplicationEngine* engine() const { return engine_.get(); }
    // The current session's router (a new one after each restart).
    frame::Router* router() const;
    WindowSession* session() const { return session_.get(); }

    // Throws the session away and builds a new one on the current address.
    void restartSession();
    // Quitting: the control channel says goodbye (bye, close 1000).
    void shutdownChannel();

signals:
    // The user closed the window.
    void closed();

private:
    std::unique_ptr<WindowSession> createSession();
    void followSession();
    void followTitle();
    // Development builds: an object "session.token" whose text says whether the window holds a
    // session token ("stored" or "none"), for the automation driver. Never the token itself.
    void followTokenForAutomation();

    AppWindowSetup setup_;
    std::unique_ptr<bridge::Bridge> bridge_;
    const frame::ScreenRegistry& screens_;
    frame::WindowStorage storage_;
    std::unique_ptr<TextBridge> texts_;
    // The QML goes before the session it binds to, the session before the bridge it calls.
    std::unique_ptr<WindowSession> session_;
    // What the QML may fetch (remote images): only the allowed hosts. It outlives the engine.
    std::unique_ptr<api::AllowListedQmlNetworkFactory> qmlNetwork_;
    std::unique_ptr<QQmlApplicationEngine> engine_;
    frame::WindowTitle* title_ = nullptr;
};

} // namespace vl
