#pragma once
// Request headers as the request log keeps them: secrets replaced, the rest as sent.
#include "common/http/http_headers.h"

namespace vl::devserver {

inline constexpr char kMaskedValue[] = "***";

// True for headers whose value is a secret: Authorization, Proxy-Authorization, Cookie,
// X-Velinora-Device, X-Control-Secret.
bool isSecretHeader(QByteArrayView name);

// The value as logged: a secret becomes "***", keeping an authorization scheme ("Bearer ***").
QByteArray maskedHeaderValue(QByteArrayView name, const QByteArray& value);

HttpHeaders maskedHeaders(const HttpHeaders& headers);

} // namespace vl::devserver
