/*
 * Records each sent request with its parsed body and reply callback, and answers a request only
 * when a test calls answer or answerNext. Static helpers build common JSON, refusal and
 * unreachable replies.
 */
#include "app/api/testing/fake_transport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>

namespace vl::api::testing {

QByteArray FakeTransport::Sent::header(const QByteArray& name) const {
    for (const auto& [key, value] : request.headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    return {};
}

void FakeTransport::send(const TransportRequest& request, std::function<void(const TransportReply&)> reply) {
    // A body that is not a JSON object parses to an empty object.
    sent_.push_back({request, QJsonDocument::fromJson(request.body).object(), std::move(reply), false});
}

int FakeTransport::unanswered() const {
    return int(std::count_if(sent_.begin(), sent_.end(), [](const Sent& s) { return !s.answered; }));
}

void FakeTransport::answer(int index, const TransportReply& reply) {
    Sent& s = sent_.at(std::size_t(index));
    Q_ASSERT(!s.answered);
    s.answered = true;
    auto callback = s.reply;  // the callback may send more requests
    // The copy is what gets called, because a push_back made from inside the callback may
    // reallocate sent_ and leave `s` dangling.
    callback(reply);
}

bool FakeTransport::answerNext(const TransportReply& reply) {
    // Uses indexes rather than iterators, since answer may append to sent_.
    for (std::size_t i = 0; i < sent_.size(); ++i) {
        if (!sent_[i].answered) {
            answer(int(i), reply);
            return true;
        }
    }
    return false;
}

TransportReply FakeTransport::json(int status, const QJsonObject& body) {
    TransportReply r;
    r.status = status;
    r.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    r.headers = {{"Content-Type", "application/json"}};
    return r;
}

TransportReply FakeTransport::data(const QJsonObject& data) { return json(200, QJsonObject{{"data", data}}); }

TransportReply FakeTransport::refusal(const QString& code, const QString& message, const QJsonObject& extra,
                                      int status) {
    QJsonObject extensions = extra;
    extensions.insert(QStringLiteral("code"), code);
    // A null message defaults to the code; an empty but non-null message is kept.
    const QJsonObject error{{"message", message.isNull() ? code : message}, {"extensions", extensions}};
    return json(status, QJsonObject{{"data", QJsonValue::Null}, {"errors", QJsonArray{error}}});
}

TransportReply FakeTransport::unreachable() {
    TransportReply r;
    // Status stays 0 and the body stays empty, the shape of a reply that never reached a server.
    r.error = QStringLiteral("connection refused");
    return r;
}

} // namespace vl::api::testing
