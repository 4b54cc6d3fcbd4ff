/*
 * Holds one request's answer slot, shared by every copy of a responder: create binds it to a
 * connection and sequence number, and the first send marks it answered and delivers through the
 * connection while that still exists.
 */
#include "common/http/http_responder.h"

#include "common/http/http_connection.h"

#include <QPointer>

namespace vl {

struct HttpResponder::State {
    QPointer<HttpConnection> connection;
    quint64 sequence = 0;
    bool answered = false;

    // Runs when the last copy is dropped, so an unanswered request still reaches a live connection
    // as a 500.
    ~State() {
        if (!answered && connection) {
            connection->deliver(sequence, HttpResponse::error(500, "the request was not answered"));
        }
    }
};

HttpResponder HttpResponder::create(HttpConnection* connection, quint64 sequence) {
    auto state = std::make_shared<State>();
    state->connection = connection;
    state->sequence = sequence;
    return HttpResponder(std::move(state));
}

void HttpResponder::send(HttpResponse response) {
    // Marked answered before delivery, so any later send is a no-op.
    if (state_->answered) return;
    state_->answered = true;
    if (state_->connection) state_->connection->deliver(state_->sequence, std::move(response));
}

void HttpResponder::sendJson(int status, const QJsonObject& body) {
    send(HttpResponse::json(status, body));
}

void HttpResponder::sendError(int status, const QByteArray& message) {
    send(HttpResponse::error(status, message));
}

bool HttpResponder::hasAnswered() const {
    return state_->answered;
}

bool HttpResponder::isConnected() const {
    return state_->connection && state_->connection->isConnected();
}

} // namespace vl
