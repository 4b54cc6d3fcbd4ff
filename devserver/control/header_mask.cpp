/*
 * Masks secret request headers for the request log. isSecretHeader matches a name against a fixed
 * list. maskedHeaderValue turns a secret's value into kMaskedValue, but keeps a leading
 * authorization scheme. maskedHeaders copies a header list entry by entry, in order and with
 * repeats, masking each value on its own.
 */
#include "devserver/control/header_mask.h"

namespace vl::devserver {
namespace {

// Names are given in lower case; httpNameEquals matches them regardless of case, so
// "X-Velinora-Device" and "x-velinora-device" both count.
constexpr QByteArrayView kSecretHeaders[] = {"authorization", "proxy-authorization", "cookie", "x-velinora-device",
                                             "x-control-secret"};

bool isAuthorization(QByteArrayView name) {
    return httpNameEquals(name, "authorization") || httpNameEquals(name, "proxy-authorization");
}

// An authorization scheme: a short run of token letters ("Bearer", "Basic").
bool isScheme(QByteArrayView word) {
    // Anything longer than 16 bytes is not taken as a scheme, so a long token before a space is
    // hidden whole.
    if (word.isEmpty() || word.size() > 16) return false;
    for (char c : word)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-')) return false;
    return true;
}

} // namespace

bool isSecretHeader(QByteArrayView name) {
    for (QByteArrayView secret : kSecretHeaders)
        if (httpNameEquals(name, secret)) return true;
    return false;
}

QByteArray maskedHeaderValue(QByteArrayView name, const QByteArray& value) {
    if (!isSecretHeader(name)) return value;
    if (isAuthorization(name)) {
        const QByteArray trimmed = value.trimmed();
        // The value is trimmed first, so a space found here is never at position 0. For "bearer
        // tok" the space is at 6, "bearer" passes isScheme, and the result is "bearer ***", with
        // the extra spaces gone.
        const qsizetype space = trimmed.indexOf(' ');
        if (space > 0 && isScheme(QByteArrayView(trimmed).first(space))) return trimmed.first(space) + ' ' + kMaskedValue;
    }
    // Any other secret, or an authorization value with no space or a bad scheme ("Bearer",
    // "Weird!Scheme tok"), becomes "***" whole.
    return kMaskedValue;
}

HttpHeaders maskedHeaders(const HttpHeaders& headers) {
    HttpHeaders out;
    for (const auto& [name, value] : headers.entries()) out.add(name, maskedHeaderValue(name, value));
    return out;
}

} // namespace vl::devserver
