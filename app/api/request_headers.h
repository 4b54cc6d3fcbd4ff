#pragma once
// What every GraphQL request carries: the header fields and the JSON body.
#include "app/api/transport.h"
#include "common/random.h"

#include <QJsonObject>
#include <QString>
#include <optional>

namespace vl::api {

inline constexpr char kRequestedWith[] = "velinora";
inline constexpr char kDeviceHeader[] = "X-Velinora-Device";

// "w-" and 32 lower-case hexadecimal digits from 16 bytes of `random` (a cryptographic source).
QByteArray newRequestId(Random& random);

// True for a non-empty value of visible ASCII only (no spaces, controls or line breaks): the
// form a token or device key must have to travel in a header field.
bool isHeaderSafeCredential(const QString& value);

struct HeaderInputs {
    QByteArray requestId;
    std::optional<QString> token;  // sent as "Bearer <token>" when present and header-safe
    QString deviceKey;             // sent when header-safe
};

// Content-Type and Accept, then X-Requested-With, X-Request-ID, Authorization (with a usable
// token) and the device header. Nothing else: no cookie, no school header.
HeaderList requestHeaders(const HeaderInputs& inputs);

// {"operationName": …, "query": …, "variables": …} in compact JSON.
QByteArray requestBody(const QString& operationName, const QString& document, const QJsonObject& variables);

} // namespace vl::api
