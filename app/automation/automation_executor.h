#pragma once
// Carries out automation commands on the main window's item tree.
#include "app/automation/automation_command.h"

#include <QJsonObject>
#include <QPointer>

class QQuickWindow;
class QQuickItem;

#include <functional>

namespace vl::automation {

// The window's route as the driver reads and moves it.
struct RouteAccess {
    std::function<QString()> path;
    std::function<QString()> screen;
    std::function<void(const QString& path)> navigate;
    // Another window of the application by its label; null when none is open.
    std::function<QQuickWindow*(const QString& label)> window{};
};

class Executor {
public:
    Executor(QQuickWindow* window, RouteAccess route);

    QJsonObject run(const Command& command);

    // Items and objects under the window whose objectName is `name`; visible items first.
    QList<QObject*> findAll(const QString& name) const;

private:
    QJsonObject runHere(const Command& command);
    QJsonObject read(const Command& c, QObject* target);
    QJsonObject click(const Command& c, QQuickItem* item);
    QJsonObject type(const Command& c);
    QJsonObject key(const Command& c);
    QJsonObject screenshot(const Command& c);

    QPointer<QQuickWindow> window_;
    RouteAccess route_;
};

} // namespace vl::automation
