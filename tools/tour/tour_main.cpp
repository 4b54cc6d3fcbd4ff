// velinora-tour: starts the local school and the client offscreen with the automation socket,
// walks the main screens in the situations that matter and writes a screenshot of each.
#include "tests/support/dev_server_process.h"
#include "tools/tour/tour_steps.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <cstdio>

// Exit codes are 2 when --out is missing, 1 when the server fails to start or the tour reports an
// error, and 0 otherwise.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("client"), QStringLiteral("Path of velinora-teacher."), QStringLiteral("path")});
    parser.addOption({QStringLiteral("out"), QStringLiteral("Folder for the screenshots."), QStringLiteral("dir")});
    parser.addOption({QStringLiteral("only"), QStringLiteral("Run only these scenarios (comma-separated names)."),
                      QStringLiteral("names")});
    parser.process(app);
    if (parser.value(QStringLiteral("out")).isEmpty()) {
        std::fprintf(stderr, "usage: velinora-tour --out DIR [--client PATH] [--only NAME,…]\n");
        return 2;
    }
    // The path is made absolute and the folder is created up front, so the folder exists and its
    // path does not depend on this process's working directory.
    const QString outDir = QDir(parser.value(QStringLiteral("out"))).absolutePath();
    QDir().mkpath(outDir);

    // Uses the default arguments. The server object stops the process when main returns, on any
    // path.
    vl::testing::DevServerProcess server;
    if (!server.start()) {
        std::fprintf(stderr, "[tour] the local school did not start: %s\n", qPrintable(server.errorString()));
        return 1;
    }
    QString error;
    // An empty --client value is passed on as an empty path. --only "a,,b" becomes ["a", "b"], and
    // no --only gives an empty list.
    const QStringList shots = vl::tour::runTour(server, parser.value(QStringLiteral("client")), outDir, &error,
                                                 parser.value(QStringLiteral("only")).split(QLatin1Char(','), Qt::SkipEmptyParts));
    // Whatever runTour returned is listed, even when it also reports an error.
    for (const QString& s : shots) std::printf("[tour] %s\n", qPrintable(s));
    if (!error.isEmpty()) {
        std::fprintf(stderr, "[tour] failed: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
