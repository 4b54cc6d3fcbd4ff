#pragma once
// A bare HTTP/1.1 server on 127.0.0.1 for transport tests: it counts connections and requests and
// answers each request as a script says, byte for byte, or closes the connection without an
// answer. Runs on the test's thread; waits run the event loop.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QUrl>
#include <functional>

class QTcpSocket;

namespace vl::api::testing {

class ScriptedHttpPeer final : public QObject {
public:
    // The raw answer to request number `index` (from 0, over all connections), or an empty array
    // to close that connection without answering.
    using Script = std::function<QByteArray(int index, const QByteArray& head)>;

    explicit ScriptedHttpPeer(Script script);

    quint16 port() const { return server_.serverPort(); }
    QUrl url(const QString& path = QStringLiteral("/")) const;

    int connections() const { return connections_; }
    int requests() const { return int(heads_.size()); }
    // The request line and header fields of each request, in arrival order.
    const QList<QByteArray>& heads() const { return heads_; }

    // A complete answer that keeps the connection open.
    static QByteArray answer(int status, const QByteArray& body, const QByteArray& extraFields = {});

private:
    void serve(QTcpSocket* socket);

    QTcpServer server_;
    Script script_;
    int connections_ = 0;
    QList<QByteArray> heads_;
};

} // namespace vl::api::testing
