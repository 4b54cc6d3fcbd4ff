#pragma once
// A hand-driven transport for tests: requests are recorded and answered only when the test says.
#include "app/api/transport.h"

#include <QJsonObject>
#include <vector>

namespace vl::api::testing {

class FakeTransport final : public Transport {
public:
    struct Sent {
        TransportRequest request;
        QJsonObject body;  // the request body, parsed
        std::function<void(const TransportReply&)> reply;
        bool answered = false;

        QByteArray header(const QByteArray& name) const;  // first value, case-insensitive; null when absent
        QString operationName() const { return body.value(QStringLiteral("operationName")).toString(); }
        QJsonObject variables() const { return body.value(QStringLiteral("variables")).toObject(); }
    };

    void send(const TransportRequest& request, std::function<void(const TransportReply&)> reply) override;

    const std::vector<Sent>& sent() const { return sent_; }
    int unanswered() const;

    // Answers request `index` (in sending order).
    void answer(int index, const TransportReply& reply);
    // Answers the oldest unanswered request; false when none is open.
    bool answerNext(const TransportReply& reply);

    // Common answers.
    static TransportReply json(int status, const QJsonObject& body);
    static TransportReply data(const QJsonObject& data);
    // {"data": null, "errors": [{"message": …, "extensions": {"code": …, …extra}}]}
    static TransportReply refusal(const QString& code, const QString& message = {}, const QJsonObject& extra = {},
                                  int status = 200);
    static TransportReply unreachable();

private:
    std::vector<Sent> sent_;
};

} // namespace vl::api::testing
