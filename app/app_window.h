#pragma once
// The main window: QML engine, fonts, image providers and texts, the window title, and the
// window's session (frame, GraphQL client, screens' models), which "Tải lại" rebuilds while the
// bridge and the window's in-memory storage stay.
#include "app/window_storage.h"

#include <QObject>
#include <QString>
#include <memory>

class QQmlApplicationEngine;
class QQuickWindow;

namespace vl {

namespace bridge { class Bridge; }
namespace frame { class Router; class WindowTitle; }
class TextBridge;
class WindowSession;

class AppWindow : public QObject {
    Q_OBJECT
public:
    explicit AppWindow(QObject* parent = nullptr);
    ~AppWindow() override;

    // Creates the session and the engine and shows the window; false when the QML failed to load.
    // The bridge must be set first.
    bool open();

    QQuickWindow* window() const;
    // Shows the window above the others and asks for focus (a second launch of the application).
    void bringToFront();
    // The window's gateway to the shell; the window owns it.
    void setBridge(std::unique_ptr<bridge::Bridge> bridge);
    bridge::Bridge* bridge() const { return bridge_.get(); }
    QQmlApplicationEngine* engine() const { return engine_.get(); }
    // The current session's router (a new one after each restart).
    frame::Router* router() const;
    WindowSession* session() const { return session_; }

    // Throws the session away and builds a new one on the current address.
    void restartSession();
    // Quitting: the control channel says goodbye (bye, close 1000).
    void shutdownChannel();

private:
    WindowSession* createSession();
    // Development builds: an object "session.token" whose text says whether the window holds a
    // session token ("stored" or "none"), for the automation driver. Never the token itself.
    void followTokenForAutomation();

    std::unique_ptr<bridge::Bridge> bridge_;
    WindowStorage storage_;
    std::unique_ptr<QQmlApplicationEngine> engine_;
    TextBridge* texts_;
    WindowSession* session_ = nullptr;
    frame::WindowTitle* title_ = nullptr;
};

} // namespace vl
