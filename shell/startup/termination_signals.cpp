/*
 * On Unix, turns SIGTERM, SIGINT and SIGHUP into a normal quit of the Qt event loop through a
 * socket pair. The handler writes one byte to the write end, and a notifier on the read end drains
 * it and calls quit(). Elsewhere, the function only returns false.
 */
#include "shell/startup/termination_signals.h"

#include <QCoreApplication>

#ifdef Q_OS_UNIX
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace vl::shell {

#ifdef Q_OS_UNIX
namespace {

// The handler only writes a byte; the event loop reads it and quits.
int g_signalPipe[2] = {-1, -1};

void onTerminationSignal(int) {
    // errno is saved and restored because write() in the handler may change it under the
    // interrupted code.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(g_signalPipe[1], &byte, 1);
    errno = saved;
}

} // namespace

bool quitOnTerminationSignals() {
    auto* app = QCoreApplication::instance();
    // A second call returns false without installing anything, as does a call made before the
    // application exists.
    if (!app || g_signalPipe[0] != -1) return false;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0) return false;
    ::fcntl(g_signalPipe[1], F_SETFL, ::fcntl(g_signalPipe[1], F_GETFL) | O_NONBLOCK);
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, app);
    QObject::connect(notifier, &QSocketNotifier::activated, app, [] {
        char drain[16];
        [[maybe_unused]] const auto n = ::read(g_signalPipe[0], drain, sizeof drain);
        QCoreApplication::quit();
    });
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    bool ok = true;
    for (int s : {SIGTERM, SIGINT, SIGHUP}) ok = ::sigaction(s, &action, nullptr) == 0 && ok;
    return ok;
}
#else
bool quitOnTerminationSignals() {
    return false;
}
#endif

} // namespace vl::shell
