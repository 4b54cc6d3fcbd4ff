#pragma once
// The answer side of one request. Handlers may answer at once or keep a copy and answer later;
// copies share one answer. A request whose every copy is dropped unanswered gets a 500.
#include "common/http/http_response.h"

#include <QByteArray>
#include <QJsonObject>
#include <memory>

namespace vl {

class HttpConnection;

class HttpResponder {
public:
    // Sends the answer. Only the first answer counts; answers after the client went away go nowhere.
    void send(HttpResponse response);
    void sendJson(int status, const QJsonObject& body);
    void sendError(int status, const QByteArray& message);

    bool hasAnswered() const;
    // False once the client's connection is gone.
    bool isConnected() const;

private:
    friend class HttpConnection;
    struct State;
    static HttpResponder create(HttpConnection* connection, quint64 sequence);
    explicit HttpResponder(std::shared_ptr<State> state) : state_(std::move(state)) {}

    std::shared_ptr<State> state_;
};

} // namespace vl
