/*
 * The platform's opener program (`open` on macOS, `xdg-open` elsewhere) is started detached with
 * the URL as its single argument, so no shell parses it. A null string means it started, and a
 * non-empty one carries the error text.
 */
#include "shell/commands/link_opener.h"

#include <QProcess>

namespace vl::shell {

QString defaultOpenerProgram() {
#if defined(Q_OS_MACOS)
    return QStringLiteral("open");
#else
    return QStringLiteral("xdg-open");
#endif
}

SystemLinkOpener::SystemLinkOpener(QString program) : program_(std::move(program)) {}

QString SystemLinkOpener::open(const QString& url) {
    QProcess opener;
    opener.setProgram(program_);
    opener.setArguments({url});
    // Stdin comes from the null device, so the detached opener never reads the caller's input.
    opener.setStandardInputFile(QProcess::nullDevice());
    if (opener.startDetached()) return QString();
    const QString error = opener.errorString();
    // When QProcess supplies no error text, a message naming the program is returned so failure is
    // never an empty string.
    return error.isEmpty() ? QStringLiteral("%1 could not be started").arg(program_) : error;
}

} // namespace vl::shell
