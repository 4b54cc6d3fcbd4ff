/*
 * Turns the dev server's command-line arguments into a DevServerOptions value or a reason to stop,
 * and formats the usage text and the "listening" line. Arguments are scanned left to right, and
 * the first problem ends the scan with only an error set. "--help" and "--seed-info" end it at
 * once with only their flag set. Otherwise every option is validated as it is read, and a later
 * occurrence replaces an earlier one. The small helpers in the anonymous namespace do the
 * per-value checks.
 */
#include "devserver/dev_server_options.h"

namespace vl::devserver {
namespace {

// Accepts only 1 to 5 ASCII digits, so a sign, a space or a suffix is refused before toInt runs
// and the number cannot overflow int. For example "65536" passes the digit checks but fails the
// range check, "00080" yields 80, and "" (from "--port=") is refused.
std::optional<quint16> parsePort(const QString& text) {
    if (text.isEmpty() || text.size() > 5) return std::nullopt;
    for (QChar c : text) {
        if (c < u'0' || c > u'9') return std::nullopt;
    }
    const int value = text.toInt();
    if (value > 65535) return std::nullopt;
    return quint16(value);
}

// A media key id: it goes into every token's claims, so plain characters only.
bool isKeyId(const QString& text) {
    // Allows 1 to 64 characters, and each must be an ASCII letter, a digit, '-' or '_'. Quotes,
    // spaces and non-ASCII letters are refused.
    if (text.isEmpty() || text.size() > 64) return false;
    for (QChar c : text) {
        const bool ok = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' || c == u'_';
        if (!ok) return false;
    }
    return true;
}

// Builds a result whose options stay empty, so callers can tell failure apart by options having no
// value and error being non-empty.
DevServerOptionsResult failure(QString error) {
    DevServerOptionsResult r;
    r.error = std::move(error);
    return r;
}

} // namespace

DevServerOptionsResult parseDevServerOptions(const QStringList& arguments) {
    DevServerOptions options;
    // i is advanced inside takeValue when an option takes its value from the next argument, so
    // that argument is consumed and never read as an option itself.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        QString name = arguments[i];
        std::optional<QString> value;
        if (name.startsWith(u"--")) {
            // The split happens at the first '=', so in "--control-file=/tmp/a=b" the name is
            // "--control-file" and the value is "/tmp/a=b". Arguments without a leading "--" are
            // never split.
            const qsizetype eq = name.indexOf(u'=');
            if (eq > 0) {
                value = name.mid(eq + 1);
                name = name.left(eq);
            }
        }
        // An inline "=value" wins, even an empty one. Otherwise the next argument is taken
        // whatever it looks like, so "--port --demo" reads "--demo" as the port and fails.
        auto takeValue = [&]() -> std::optional<QString> {
            if (value) return value;
            if (i + 1 < arguments.size()) return arguments[++i];
            return std::nullopt;
        };

        // The value of "--help=x" is ignored. Because the scan is ordered, an error in an argument
        // before "--help" is still reported instead of the help.
        if (name == u"--help" || name == u"-h") {
            DevServerOptionsResult r;
            r.showHelp = true;
            return r;
        }
        if (name == u"--seed-info") {
            DevServerOptionsResult r;
            r.seedInfo = true;
            return r;
        }
        if (name == u"--demo") {
            // A flag with "=value" is refused rather than silently ignored, so "--demo=yes" fails.
            if (value) return failure(QStringLiteral("--demo takes no value"));
            options.demo = true;
        } else if (name == u"--port") {
            const auto text = takeValue();
            if (!text) return failure(QStringLiteral("--port needs a value"));
            const auto port = parsePort(*text);
            if (!port) return failure(QStringLiteral("--port must be a number from 0 to 65535, not \"%1\"").arg(*text));
            options.port = *port;
        } else if (name == u"--bind") {
            const auto text = takeValue();
            if (!text) return failure(QStringLiteral("--bind needs a value"));
            QHostAddress address;
            // setAddress only parses numeric IPv4 or IPv6 literals, so host names such as
            // "localhost" fail here.
            if (!address.setAddress(*text)) {
                return failure(QStringLiteral("--bind needs an IP address, not \"%1\"").arg(*text));
            }
            if (!address.isLoopback()) {
                return failure(QStringLiteral("refusing to bind to %1: only loopback addresses (127.0.0.0/8, ::1) "
                                              "are allowed").arg(*text));
            }
            options.bind = address;
        } else if (name == u"--control-file") {
            const auto text = takeValue();
            if (!text || text->isEmpty()) return failure(QStringLiteral("--control-file needs a path"));
            options.controlFile = *text;
        } else if (name == u"--media-key-file") {
            const auto text = takeValue();
            if (!text || text->isEmpty()) return failure(QStringLiteral("--media-key-file needs a path"));
            options.mediaKeyFile = *text;
        } else if (name == u"--media-key-id") {
            const auto text = takeValue();
            if (!text || !isKeyId(*text))
                return failure(QStringLiteral("--media-key-id needs 1 to 64 letters, digits, '-' or '_'"));
            options.mediaKeyId = *text;
        } else if (name == u"--media-url") {
            const auto text = takeValue();
            // Only the scheme prefix is checked; the rest of the URL is stored as given.
            if (!text || !(text->startsWith(u"ws://") || text->startsWith(u"wss://")))
                return failure(QStringLiteral("--media-url needs a ws:// or wss:// address"));
            options.mediaUrl = *text;
        } else {
            // Quotes the original argument, including any "=value", so the message shows exactly
            // what was typed.
            return failure(QStringLiteral("unknown option \"%1\"").arg(arguments[i]));
        }
    }
    // The success result has options set, showHelp and seedInfo false, and an empty error.
    DevServerOptionsResult r;
    r.options = options;
    return r;
}

QString devServerUsage() {
    return QStringLiteral(
        "Usage: velinora-devserver [--port N] [--bind ADDR] [--demo] [--control-file PATH]\n"
        "                          [--media-key-file PATH] [--media-key-id ID] [--media-url URL]\n"
        "                          [--seed-info]\n"
        "  --port N             port to listen on (default 58081; 0 picks a free port)\n"
        "  --bind ADDR          loopback address to listen on (default 127.0.0.1)\n"
        "  --demo               seed the demo school\n"
        "  --control-file PATH  enable the test-control API under /edu/_control/ and write its\n"
        "                       secret (sent as X-Control-Secret) to PATH, readable by the user only\n"
        "  --media-key-file PATH  sign media-room tokens with the key in PATH (default: a random key\n"
        "                       per run)\n"
        "  --media-key-id ID    the key's id, the tokens' issuer (default devkey)\n"
        "  --media-url URL      media server address handed out with room tokens (default: this\n"
        "                       server's own media stand-in, ws://ADDR:PORT)\n"
        "  --seed-info          print the demo school's accounts as JSON and exit\n");
}

QString listeningLine(const QHostAddress& address, quint16 port) {
    // IPv6 hosts are wrapped in brackets so the port's colon can be told apart, as in
    // "[::1]:4000". IPv4 hosts are printed as they are.
    const QString host = address.protocol() == QAbstractSocket::IPv6Protocol
                             ? QStringLiteral("[%1]").arg(address.toString())
                             : address.toString();
    return QStringLiteral("velinora-devserver listening on %1:%2").arg(host).arg(port);
}

} // namespace vl::devserver
