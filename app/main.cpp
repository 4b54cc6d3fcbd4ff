// velinora-teacher: the teacher's desktop client.
#include "app/app_window.h"

#include <QGuiApplication>
#include <QtQml/qqmlextensionplugin.h>

#ifndef VELINORA_RELEASE_BUILD
#include "app/automation/automation_server.h"
#endif

Q_IMPORT_QML_PLUGIN(Velinora_UiPlugin)
Q_IMPORT_QML_PLUGIN(Velinora_AppPlugin)

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("velinora-teacher"));
    QGuiApplication::setOrganizationName(QStringLiteral("Velinora"));
    QGuiApplication::setApplicationVersion(QStringLiteral("1.0.0"));

    vl::AppWindow window;
    if (!window.open()) return 1;

#ifndef VELINORA_RELEASE_BUILD
    // Development builds can be driven over a user-only local socket (tour, end-to-end tests).
    std::unique_ptr<vl::AutomationServer> automation;
    const QString socketPath = qEnvironmentVariable("VELINORA_AUTOMATION");
    if (!socketPath.isEmpty()) {
        automation = std::make_unique<vl::AutomationServer>(window.window(), window.navigator());
        if (!automation->listen(socketPath)) return 1;
    }
#endif
    return app.exec();
}
