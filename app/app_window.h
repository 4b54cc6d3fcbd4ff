#pragma once
// Builds the main window: QML engine, fonts, image providers, the navigator and texts.
#include <QObject>
#include <memory>

class QQmlApplicationEngine;
class QQuickWindow;

namespace vl {

namespace bridge { class Bridge; }
class Navigator;
class TextBridge;

class AppWindow : public QObject {
    Q_OBJECT
public:
    explicit AppWindow(QObject* parent = nullptr);
    ~AppWindow() override;

    // Creates the engine and shows the window; false when the QML failed to load.
    bool open();

    QQuickWindow* window() const;
    // Shows the window above the others and asks for focus (a second launch of the application).
    void bringToFront();
    Navigator* navigator() const { return navigator_; }
    // The window's gateway to the shell; the window owns it.
    void setBridge(std::unique_ptr<bridge::Bridge> bridge);
    bridge::Bridge* bridge() const { return bridge_.get(); }
    QQmlApplicationEngine* engine() const { return engine_.get(); }

private:
    std::unique_ptr<bridge::Bridge> bridge_;
    std::unique_ptr<QQmlApplicationEngine> engine_;
    Navigator* navigator_;
    TextBridge* texts_;
};

} // namespace vl
