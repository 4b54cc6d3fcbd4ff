#pragma once
// The HTTP exchange under the GraphQL pipeline, behind an interface so tests can answer by hand.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <functional>

namespace vl::api {

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

struct TransportRequest {
    QUrl url;
    HeaderList headers;  // sent exactly as listed
    QByteArray body;
    int timeoutMs = 30'000;  // the whole exchange, from sending to the last byte of the answer
    // False for a command: the HTTP stack must never send it a second time on its own (a broken
    // connection may have lost the answer of a command that ran); such a break is a failure.
    bool resendable = true;
};

struct TransportReply {
    int status = 0;         // HTTP status; 0 when no answer arrived (the server was not reached)
    QByteArray body;
    bool complete = true;   // false when the answer stopped before its end (or was too large)
    QString error;          // why there is no complete answer; never holds the address or headers
    HeaderList headers;     // the answer's header fields

    QByteArray header(const QByteArray& name) const;  // first value, case-insensitive; null when absent
};

class Transport {
public:
    virtual ~Transport() = default;
    // Sends one request. `reply` runs exactly once, later on the calling thread, never inside send().
    virtual void send(const TransportRequest& request, std::function<void(const TransportReply&)> reply) = 0;
};

} // namespace vl::api
