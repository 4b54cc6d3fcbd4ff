#include "devserver/domain/media_tokens.h"

#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <optional>
#include <sodium.h>

namespace vl::dev {
namespace {

constexpr auto kB64 = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

QByteArray signatureOf(const QByteArray& key, const QByteArray& payload) {
    return QMessageAuthenticationCode::hash(payload, key, QCryptographicHash::Sha256);
}

} // namespace

const QByteArray& MediaTokens::key() {
    if (key_.isEmpty()) {
        key_ = random_.bytes(32);
    }
    return key_;
}

QString MediaTokens::sign(const MediaGrant& grant) {
    QJsonObject claims{{"sub", grant.identity}, {"room", grant.room}, {"exp", double(grant.expiresAtMs / 1000)}};
    if (!grant.name.isEmpty()) claims.insert("name", grant.name);
    const QByteArray payload = QJsonDocument(claims).toJson(QJsonDocument::Compact).toBase64(kB64);
    return QString::fromLatin1(payload + '.' + signatureOf(key(), payload).toBase64(kB64));
}

std::optional<MediaGrant> MediaTokens::verify(const QString& token) {
    const QByteArray text = token.toLatin1();
    const qsizetype dot = text.indexOf('.');
    if (dot <= 0) return std::nullopt;
    const QByteArray payload = text.left(dot);
    const QByteArray given = QByteArray::fromBase64(text.mid(dot + 1), kB64);
    const QByteArray expected = signatureOf(key(), payload);
    if (given.size() != expected.size() || sodium_memcmp(given.constData(), expected.constData(), size_t(expected.size())) != 0)
        return std::nullopt;
    const QJsonObject claims = QJsonDocument::fromJson(QByteArray::fromBase64(payload, kB64)).object();
    return MediaGrant{claims.value("sub").toString(), claims.value("room").toString(),
                      qint64(claims.value("exp").toDouble()) * 1000, claims.value("name").toString()};
}

} // namespace vl::dev
