#pragma once
// Command line of velinora-devserver.
#include <QHostAddress>
#include <QString>
#include <QStringList>
#include <optional>

namespace vl::devserver {

struct DevServerOptions {
    quint16 port = 58081;   // 0 picks a free port
    QHostAddress bind = QHostAddress(QHostAddress::LocalHost);
    bool demo = false;
    // Where to write the test-control secret; empty: the control routes do not exist.
    QString controlFile = {};
    // A file holding the key that signs media-room tokens; empty: a random key per run.
    QString mediaKeyFile = {};
    // The id of that key, the tokens' issuer ("iss").
    QString mediaKeyId = QStringLiteral("devkey");
    // The media server's address handed out with room tokens; empty: this server's own media
    // stand-in, ws://<bind>:<port> (its signalling at /rtc).
    QString mediaUrl = {};
};

struct DevServerOptionsResult {
    std::optional<DevServerOptions> options; // set when the arguments are usable
    bool showHelp = false;
    bool seedInfo = false;                   // --seed-info: print the demo accounts and exit
    QString error;                           // set when they are not
};

// `arguments` without the program name. Accepts `--port N`, `--bind ADDR` (loopback only),
// `--demo`, `--control-file PATH`, `--media-key-file PATH`, `--media-key-id ID`, `--media-url URL`, `--seed-info`, `--help`, and the `--name=value` forms.
DevServerOptionsResult parseDevServerOptions(const QStringList& arguments);

QString devServerUsage();

// The line launchers wait for on standard output: "velinora-devserver listening on 127.0.0.1:58081".
QString listeningLine(const QHostAddress& address, quint16 port);

} // namespace vl::devserver
