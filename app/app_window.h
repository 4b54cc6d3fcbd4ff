#pragma once
// Builds the main window: QML engine, fonts, image providers, the navigator and texts.
#include <QObject>
#include <memory>

class QQmlApplicationEngine;
class QQuickWindow;

namespace vl {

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
    Navigator* navigator() const { return navigator_; }
    QQmlApplicationEngine* engine() const { return engine_.get(); }

private:
    std::unique_ptr<QQmlApplicationEngine> engine_;
    Navigator* navigator_;
    TextBridge* texts_;
};

} // namespace vl
