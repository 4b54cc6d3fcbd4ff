// velinora-devserver: the school's servers on one loopback port, for development and tests.
#include "devserver/dev_server.h"
#include "devserver/dev_server_options.h"
#include "devserver/sign_in_hint.h"
#include "devserver/domain/demo_school.h"
#include "devserver/school_api.h"

#include <QJsonDocument>

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velinora-devserver"));

    // mid(1) drops the program name. Help and seed info are each printed and exit with 0 before
    // any option error is looked at.
    const auto parsed = vl::devserver::parseDevServerOptions(QCoreApplication::arguments().mid(1));
    if (parsed.showHelp) {
        std::fputs(qPrintable(vl::devserver::devServerUsage()), stdout);
        return 0;
    }
    if (parsed.seedInfo) {
        std::fputs(QJsonDocument(vl::dev::DemoSchool::seedInfoJson()).toJson().constData(), stdout);
        return 0;
    }

    // Exit code 2 marks a usage error, printed with the usage text. Exit code 1 below marks a
    // server that could not be set up or started.
    if (!parsed.options) {
        std::fprintf(stderr, "velinora-devserver: %s\n%s", qPrintable(parsed.error),
                     qPrintable(vl::devserver::devServerUsage()));
        return 2;
    }

    vl::devserver::DevServer server(*parsed.options);
    // An error the API reports after construction stops the program before any port is bound.
    if (!server.api().error().isEmpty()) {
        std::fprintf(stderr, "velinora-devserver: %s\n", qPrintable(server.api().error()));
        return 1;
    }
    if (!server.start()) {
        std::fprintf(stderr, "velinora-devserver: cannot start on %s port %u: %s\n",
                     qPrintable(parsed.options->bind.toString()), unsigned(parsed.options->port),
                     qPrintable(server.errorString()));
        return 1;
    }
    // With demo data, the sign-in hint is printed before the listening line, so the listening line
    // is the last one written.
    if (parsed.options->demo) {
        std::fputs(vl::devserver::demoSignInHint(vl::dev::DemoSchool::seedInfoJson()).toUtf8().constData(), stdout);
    }
    std::fprintf(stdout, "%s\n", qPrintable(vl::devserver::listeningLine(server.address(), server.port())));
    // stdout is often fully buffered when piped, so the flush lets a process reading it see the
    // listening line before the event loop blocks.
    std::fflush(stdout);
    return app.exec();
}
