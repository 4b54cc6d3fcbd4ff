#include "app/api/request_headers.h"

#include <QJsonDocument>

namespace vl::api {

QByteArray newRequestId(Random& random) {
    QByteArray bytes = random.bytes(16);
    bytes.resize(16, '\0');
    return QByteArrayLiteral("w-") + bytes.toHex();
}

bool isHeaderSafeCredential(const QString& value) {
    if (value.isEmpty()) return false;
    for (const QChar c : value)
        if (c.unicode() < 0x21 || c.unicode() > 0x7e) return false;
    return true;
}

HeaderList requestHeaders(const HeaderInputs& inputs) {
    HeaderList headers{
        {"Content-Type", "application/json"},
        {"Accept", "application/json"},
        {"X-Requested-With", kRequestedWith},
        {"X-Request-ID", inputs.requestId},
    };
    if (inputs.token && isHeaderSafeCredential(*inputs.token))
        headers.append({"Authorization", "Bearer " + inputs.token->toLatin1()});
    if (isHeaderSafeCredential(inputs.deviceKey)) headers.append({kDeviceHeader, inputs.deviceKey.toLatin1()});
    return headers;
}

QByteArray requestBody(const QString& operationName, const QString& document, const QJsonObject& variables) {
    const QJsonObject body{{QStringLiteral("operationName"), operationName},
                           {QStringLiteral("query"), document},
                           {QStringLiteral("variables"), variables}};
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

} // namespace vl::api
