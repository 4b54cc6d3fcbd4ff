#pragma once
// A client of the devserver's school API for cross-module tests: sends the client's own operation
// documents (read from app/api/operations) with the headers the client sends on every request.
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QString>
#include <QUrl>
#include <utility>

namespace vl::testing {

// The operation's document with every fragment it uses, transitively, appended once.
QString operationDocument(const QString& operationName);

// 32 random bytes in base64url without padding: 43 characters, like the client's device key.
QByteArray newDeviceKey();
// "w-" and 32 lower-case hexadecimal digits.
QByteArray newRequestId();

struct ApiAnswer {
    QNetworkReply::NetworkError networkError = QNetworkReply::NoError;
    int status = 0;
    QJsonObject body;
    QByteArray rawBody;
    QByteArray requestId;  // X-Request-ID of the answer
    QByteArray sentRequestId;

    QJsonObject data() const { return body.value("data").toObject(); }
    QJsonObject firstError() const { return body.value("errors").toArray().first().toObject(); }
    QString errorCode() const { return firstError().value("extensions").toObject().value("code").toString(); }
    QString errorReason() const { return firstError().value("extensions").toObject().value("reason").toString(); }
};

class SchoolClient {
public:
    explicit SchoolClient(QUrl graphqlUrl, QByteArray deviceKey = newDeviceKey());

    void setToken(const QString& token) { token_ = token; }
    const QString& token() const { return token_; }
    const QByteArray& deviceKey() const { return deviceKey_; }

    // Sends the operation and waits (on the event loop) for its answer.
    ApiAnswer run(const QString& operationName, const QJsonObject& variables = {},
                  const QList<std::pair<QByteArray, QByteArray>>& extraHeaders = {}, int timeoutMs = 30'000);
    // Sends it without waiting; the reply belongs to the caller.
    QNetworkReply* send(const QString& operationName, const QJsonObject& variables = {},
                        const QList<std::pair<QByteArray, QByteArray>>& extraHeaders = {});
    static ApiAnswer wait(QNetworkReply* reply, int timeoutMs = 30'000);

    // ClassroomLogin's variables as the sign-in screen sends them.
    static QJsonObject loginVariables(const QString& username, const QString& password,
                                      const QString& schoolCode = QStringLiteral("demo"),
                                      const QString& client = QStringLiteral("WEB"));

private:
    QUrl url_;
    QByteArray deviceKey_;
    QString token_;
    QNetworkAccessManager nam_;
};

} // namespace vl::testing
