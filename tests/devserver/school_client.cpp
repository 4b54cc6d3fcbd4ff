/*
 * Builds the client's GraphQL requests and sends them to the devserver. operationDocument loads an
 * operation file and appends every fragment it spreads, send posts it with the guard, request-id,
 * device and bearer headers, wait blocks until the reply finishes and turns it into an ApiAnswer,
 * and run chains the two. Device keys and request ids come from the system random generator.
 */
#include "tests/devserver/school_client.h"

#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>

namespace vl::testing {
namespace {

QString readDocument(const QString& relative) {
    // A file that cannot be opened gives an empty string, so a missing fragment silently leaves
    // the document short.
    QFile file(QStringLiteral(VL_OPERATIONS_DIR "/") + relative);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QByteArray randomBytes(int count) {
    QByteArray bytes(count, '\0');
    // Fills count/4 32-bit words, so count must be a multiple of 4; the callers use 32 and 16.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), count / 4);
    return bytes;
}

} // namespace

QString operationDocument(const QString& operationName) {
    // Matches a spread such as "...Name"; an inline "... on Type" is caught as the name "on" and
    // skipped.
    static const QRegularExpression spread(QStringLiteral("\\.\\.\\.\\s*([_A-Za-z][_0-9A-Za-z]*)"));
    QString document = readDocument(operationName + QStringLiteral(".graphql"));
    QSet<QString> added;
    // The loop bound reads the current size, so fragments appended here are scanned too and their
    // nested spreads get pulled in; the set stops any fragment being appended twice.
    for (qsizetype scanned = 0; scanned < document.size();) {
        const QRegularExpressionMatch match = spread.match(document, scanned);
        if (!match.hasMatch()) break;
        scanned = match.capturedEnd();
        const QString name = match.captured(1);
        if (name == u"on" || added.contains(name)) continue;
        added.insert(name);
        document += QLatin1Char('\n') + readDocument(QStringLiteral("fragments/%1.graphql").arg(name));
    }
    return document;
}

QByteArray newDeviceKey() {
    // 32 random bytes encode to 43 URL-safe base64 characters once the trailing '=' is dropped.
    return randomBytes(32).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QByteArray newRequestId() {
    // 16 random bytes give "w-" followed by 32 hex digits.
    return "w-" + randomBytes(16).toHex();
}

SchoolClient::SchoolClient(QUrl graphqlUrl, QByteArray deviceKey)
    : url_(std::move(graphqlUrl)), deviceKey_(std::move(deviceKey)) {}

QNetworkReply* SchoolClient::send(const QString& operationName, const QJsonObject& variables,
                                  const QList<std::pair<QByteArray, QByteArray>>& extraHeaders) {
    QNetworkRequest request(url_);
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    request.setRawHeader("X-Requested-With", "velinora");
    // Every request gets a fresh id; extra headers are applied afterwards, so a caller's own
    // X-Request-ID replaces this one.
    request.setRawHeader("X-Request-ID", newRequestId());
    if (!deviceKey_.isEmpty()) request.setRawHeader("X-Velinora-Device", deviceKey_);
    if (!token_.isEmpty()) request.setRawHeader("Authorization", "Bearer " + token_.toUtf8());
    for (const auto& [name, value] : extraHeaders) request.setRawHeader(name, value);
    const QJsonObject body{{"operationName", operationName},
                           {"query", operationDocument(operationName)},
                           {"variables", variables}};
    return nam_.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
}

ApiAnswer SchoolClient::wait(QNetworkReply* reply, int timeoutMs) {
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    if (!reply->isFinished()) loop.exec();
    ApiAnswer answer;
    // The sent id is read from the request itself, so it is known even when no reply arrives.
    answer.sentRequestId = reply->request().rawHeader("X-Request-ID");
    // On timeout the reply is aborted and marked TimeoutError, leaving status 0 and an empty body;
    // otherwise a body that is not a JSON object parses to an empty object.
    if (!reply->isFinished()) {
        answer.networkError = QNetworkReply::TimeoutError;
        reply->abort();
    } else {
        answer.networkError = reply->error();
        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        answer.rawBody = reply->readAll();
        answer.body = QJsonDocument::fromJson(answer.rawBody).object();
        answer.requestId = reply->rawHeader("X-Request-ID");
    }
    // The reply is released here, so the pointer must not be used after this call.
    reply->deleteLater();
    return answer;
}

ApiAnswer SchoolClient::run(const QString& operationName, const QJsonObject& variables,
                            const QList<std::pair<QByteArray, QByteArray>>& extraHeaders, int timeoutMs) {
    return wait(send(operationName, variables, extraHeaders), timeoutMs);
}

// Wraps the credentials in an input object with surface CLASSROOM and a fixed macOS device
// description.
QJsonObject SchoolClient::loginVariables(const QString& username, const QString& password, const QString& schoolCode,
                                         const QString& client) {
    return {{"input", QJsonObject{{"username", username},
                                  {"password", password},
                                  {"surface", "CLASSROOM"},
                                  {"client", client},
                                  {"device", QJsonObject{{"platform", "MACOS"}, {"label", "MacBook của cô"}}},
                                  {"schoolCode", schoolCode}}}};
}

} // namespace vl::testing
