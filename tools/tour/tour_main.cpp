// velinora-tour: starts the client offscreen with the automation socket, walks the main
// screens and writes a screenshot of each into the output folder.
#include "app/automation/automation_client.h"
#include "tools/tour/tour_steps.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("client"), QStringLiteral("Path of velinora-teacher."), QStringLiteral("path")});
    parser.addOption({QStringLiteral("out"), QStringLiteral("Folder for the screenshots."), QStringLiteral("dir")});
    parser.process(app);
    const QString clientPath = parser.value(QStringLiteral("client"));
    const QString outDir = QDir(parser.value(QStringLiteral("out"))).absolutePath();
    if (clientPath.isEmpty() || parser.value(QStringLiteral("out")).isEmpty()) {
        std::fprintf(stderr, "usage: velinora-tour --client PATH --out DIR\n");
        return 2;
    }
    QDir().mkpath(outDir);

    QTemporaryDir socketDir;
    const QString socketPath = socketDir.filePath(QStringLiteral("automation.sock"));
    QProcess client;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VELINORA_AUTOMATION"), socketPath);
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM"))) env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    client.setProcessEnvironment(env);
    client.setProcessChannelMode(QProcess::ForwardedChannels);
    client.start(clientPath, {});
    if (!client.waitForStarted(10000)) {
        std::fprintf(stderr, "[tour] the client did not start\n");
        return 1;
    }

    vl::automation::Client automation;
    int rc = 0;
    if (!automation.connectTo(socketPath)) {
        std::fprintf(stderr, "[tour] no automation socket\n");
        rc = 1;
    } else {
        QString error;
        const QStringList shots = vl::tour::runTour(automation, outDir, &error);
        for (const QString& s : shots) std::printf("[tour] %s\n", qPrintable(s));
        if (!error.isEmpty()) {
            std::fprintf(stderr, "[tour] failed: %s\n", qPrintable(error));
            rc = 1;
        }
    }
    client.terminate();
    if (!client.waitForFinished(5000)) client.kill();
    return rc;
}
