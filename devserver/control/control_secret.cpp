/*
 * Makes the control secret and writes it to a file with POSIX calls on one descriptor. Opening,
 * checking the file type, narrowing the mode, truncating and writing all act on that same opened
 * file. Failures come back as text rather than exceptions.
 */
#include "devserver/control/control_secret.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vl::devserver {

QByteArray newControlSecret() {
    QByteArray bytes(32, '\0');
    // 32 bytes are filled as 8 words of 32 bits, and toHex doubles them to 64 characters.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    return bytes.toHex();
}

QString writeControlSecret(const QString& path, const QByteArray& secret) {
    const QByteArray native = QFile::encodeName(path);
    // O_NOFOLLOW makes the open fail when the path is a symbolic link, and O_NONBLOCK keeps it
    // from waiting on a FIFO. There is no O_TRUNC, so existing contents are cut only after the
    // type check passes.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0) return QStringLiteral("cannot open %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    struct stat info {};
    QString error;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = QStringLiteral("%1 is not a regular file").arg(path);
    } else if (::fchmod(fd, 0600) != 0 || ::ftruncate(fd, 0) != 0) {
        error = QStringLiteral("cannot prepare %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    } else {
        qsizetype written = 0;
        // Short writes continue from where they stopped, and EINTR retries. A write of zero bytes
        // counts as a failure, so the loop cannot spin.
        while (written < secret.size()) {
            const ssize_t n = ::write(fd, secret.constData() + written, size_t(secret.size() - written));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                error = QStringLiteral("cannot write %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
                break;
            }
            written += n;
        }
    }
    ::close(fd);
    // An empty string means success; the descriptor is closed on every path that opened it.
    return error;
}

} // namespace vl::devserver
