#pragma once
// Tokens for the media rooms: the room's address and a signed grant naming who enters which room
// until when. The grant is `<payload>.<signature>`, both base64url without padding; the payload is
// JSON {"sub" (identity), "room", "exp" (seconds since the epoch), "name"?}, the signature the
// HMAC-SHA256 of the payload text under the school's media key. The key comes from the server's
// configuration or is drawn at random per run; it is never built in.
#include "common/random.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace vl::dev {

struct MediaGrant {
    QString identity;
    QString room;
    qint64 expiresAtMs = 0;
    QString name;  // shown to others in the room; empty: none
};

class MediaTokens {
public:
    // Until a key is set, a random one is drawn on first use.
    explicit MediaTokens(Random& random) : random_(random) {}

    void setKey(QByteArray key) { key_ = std::move(key); }
    void setUrl(QString url) { url_ = std::move(url); }
    const QString& url() const { return url_; }

    QString sign(const MediaGrant& grant);
    // The grant of a token this key signed, or nullopt (bad form or signature).
    std::optional<MediaGrant> verify(const QString& token);

    static constexpr qint64 kRoomTokenMs = 6 * 60 * 60'000;
    static constexpr qint64 kProbeTokenMs = 10 * 60'000;

private:
    const QByteArray& key();

    Random& random_;
    QByteArray key_;
    QString url_ = QStringLiteral("ws://127.0.0.1:7880");
};

} // namespace vl::dev
