/*
 * Signs and checks HS256 JSON Web Tokens that grant one identity entry to one media room for a
 * time window. Both directions use the same HMAC-SHA256 key, created lazily from 32 random bytes
 * and held by the object. Tokens signed by another instance therefore fail the signature check.
 * Verification works in order: size and form, fixed header, signature, then claims, issuer, room
 * grant and time window. Each failure reports the first problem it finds.
 */
#include "devserver/domain/media_tokens.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMessageAuthenticationCode>
#include <sodium.h>

#include <cmath>

namespace vl::dev {
namespace {

// Base64url without '=' padding, as JSON Web Tokens require. The same options are used to decode.
constexpr auto kB64 = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

QByteArray b64(const QByteArray& bytes) { return bytes.toBase64(kB64); }

QByteArray signatureText(const QByteArray& key, const QByteArray& signingInput) {
    return b64(QMessageAuthenticationCode::hash(signingInput, key, QCryptographicHash::Sha256));
}

// Rejects empty parts and any padding or standard-alphabet characters ('+', '/', '='), so a part
// the encoder would not produce fails early.
bool isBase64UrlText(const QByteArray& part) {
    if (part.isEmpty()) return false;
    for (const char c : part) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!ok) return false;
    }
    return true;
}

// Only a JSON object counts. Arrays, scalars and undecodable text all give nullopt.
std::optional<QJsonObject> jsonPart(const QByteArray& part) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromBase64(part, kB64), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    return document.object();
}

// Whole seconds since the epoch, as a JSON number.
std::optional<qint64> seconds(const QJsonValue& value) {
    if (!value.isDouble()) return std::nullopt;
    const double d = value.toDouble();
    // The cast truncates fractions, so 1.9 gives 1. Negative, infinite and values over 1e11
    // seconds are refused.
    if (!std::isfinite(d) || d < 0 || d > 1e11) return std::nullopt;
    return qint64(d);
}

MediaTokenCheck refused(MediaTokenProblem problem) { return {std::nullopt, problem}; }

} // namespace

// The first call on an empty key draws it, and later sign and verify calls reuse that key.
const QByteArray& MediaTokens::key() {
    if (key_.isEmpty()) {
        key_ = random_.bytes(32);
    }
    return key_;
}

// nbf and exp are truncated to whole seconds, so a notBeforeMs of 1500 is sent as 1. The room
// grant always allows publishing and subscribing, but not publishing data.
QString MediaTokens::sign(const MediaGrant& grant) {
    const QJsonObject header{{"alg", "HS256"}, {"typ", "JWT"}};
    const QJsonObject video{{"room", grant.room},
                            {"roomJoin", true},
                            {"canPublish", true},
                            {"canSubscribe", true},
                            {"canPublishData", false}};
    const QJsonObject claims{{"iss", keyId_},
                             {"sub", grant.identity},
                             {"name", grant.name},
                             {"nbf", double(grant.notBeforeMs / 1000)},
                             {"exp", double(grant.expiresAtMs / 1000)},
                             {"video", video}};
    const QByteArray signingInput = b64(QJsonDocument(header).toJson(QJsonDocument::Compact)) + '.' +
                                    b64(QJsonDocument(claims).toJson(QJsonDocument::Compact));
    return QString::fromLatin1(signingInput + '.' + signatureText(key(), signingInput));
}

MediaTokenCheck MediaTokens::verify(const QString& token, qint64 nowMs, const QString& room) {
    // The length cap is applied before any splitting, decoding or hashing.
    if (token.size() > kMaxTokenChars) return refused(MediaTokenProblem::Malformed);
    const QByteArray text = token.toLatin1();
    const QList<QByteArray> parts = text.split('.');
    if (parts.size() != 3 || !isBase64UrlText(parts[0]) || !isBase64UrlText(parts[1]) || !isBase64UrlText(parts[2]))
        return refused(MediaTokenProblem::Malformed);

    // The algorithm is fixed, never taken from the token.
    const std::optional<QJsonObject> header = jsonPart(parts[0]);
    // alg must be exactly HS256. typ may be missing, but if present it must be JWT.
    if (!header || header->value("alg").toString() != QLatin1String("HS256") ||
        (header->contains("typ") && header->value("typ").toString() != QLatin1String("JWT")))
        return refused(MediaTokenProblem::Malformed);

    // The signature is checked over the parts exactly as received, before any claim is read.
    const QByteArray expected = signatureText(key(), parts[0] + '.' + parts[1]);
    // The lengths are compared first because sodium_memcmp compares a fixed byte count. It takes
    // the same time wherever the bytes differ.
    if (parts[2].size() != expected.size() ||
        sodium_memcmp(parts[2].constData(), expected.constData(), size_t(expected.size())) != 0)
        return refused(MediaTokenProblem::BadSignature);

    const std::optional<QJsonObject> claims = jsonPart(parts[1]);
    if (!claims) return refused(MediaTokenProblem::Malformed);
    const std::optional<qint64> exp = seconds(claims->value("exp"));
    const std::optional<qint64> nbf = seconds(claims->value("nbf"));
    const QString identity = claims->value("sub").toString();
    if (!exp || !nbf || identity.isEmpty()) return refused(MediaTokenProblem::Malformed);
    if (claims->value("iss").toString() != keyId_) return refused(MediaTokenProblem::WrongIssuer);
    const QJsonObject video = claims->value("video").toObject();
    const QString grantedRoom = video.value("room").toString();
    if (!video.value("roomJoin").toBool() || grantedRoom.isEmpty()) return refused(MediaTokenProblem::NoRoomGrant);
    // A token may be used up to kNotBeforeGraceMs before its nbf, which allows for clocks that run
    // slightly apart.
    if (*nbf * 1000 > nowMs + kNotBeforeGraceMs) return refused(MediaTokenProblem::NotYetValid);
    // exp is exclusive. At nowMs equal to exp × 1000 the token is already expired.
    if (nowMs >= *exp * 1000) return refused(MediaTokenProblem::Expired);
    // An empty room skips this check and accepts a grant for any room.
    if (!room.isEmpty() && grantedRoom != room) return refused(MediaTokenProblem::OtherRoom);
    // The grant is returned in milliseconds, rebuilt from the whole-second claims.
    return {MediaGrant{identity, grantedRoom, *exp * 1000, claims->value("name").toString(), *nbf * 1000},
            MediaTokenProblem::None};
}

} // namespace vl::dev
