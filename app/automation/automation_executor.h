#pragma once
// Carries out automation commands on the main window's item tree.
#include "app/automation/automation_command.h"

#include <QJsonObject>
#include <QPointer>

class QQuickWindow;
class QQuickItem;

namespace vl {
class Navigator;
}

namespace vl::automation {

class Executor {
public:
    Executor(QQuickWindow* window, Navigator* navigator);

    QJsonObject run(const Command& command);

    // Items and objects under the window whose objectName is `name`; visible items first.
    QList<QObject*> findAll(const QString& name) const;

private:
    QJsonObject read(const Command& c, QObject* target);
    QJsonObject click(const Command& c, QQuickItem* item);
    QJsonObject type(const Command& c);
    QJsonObject key(const Command& c);
    QJsonObject screenshot(const Command& c);

    QPointer<QQuickWindow> window_;
    QPointer<Navigator> navigator_;
};

} // namespace vl::automation
