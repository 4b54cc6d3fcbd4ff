#pragma once
// Tokens for the media rooms: the room's address and an access token in the media server's own
// form, a JSON Web Token signed with HMAC-SHA256:
//
//   header  {"alg":"HS256","typ":"JWT"}
//   claims  {"iss" (the key's id), "sub" (identity: the account id), "name", "nbf", "exp" (seconds
//            since the epoch), "video": {"room", "roomJoin": true, "canPublish": true,
//            "canSubscribe": true, "canPublishData": false}}
//
// The key comes from the server's configuration or is drawn at random per run; it is never built
// in. Verification takes only tokens in exactly this form: HS256 (no other algorithm, no "none"),
// the canonical signature text compared in constant time, the issuer this server signs as, a
// room-join grant, and the validity window against the caller's clock.
#include "common/random.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace vl::dev {

struct MediaGrant {
    QString identity;
    QString room;
    qint64 expiresAtMs = 0;
    QString name;           // shown to others in the room
    qint64 notBeforeMs = 0; // 0 when signing: valid from the epoch (callers pass the issue time)
};

enum class MediaTokenProblem {
    None,
    Malformed,     // not three base64url parts of JSON, wrong algorithm, or claims missing
    BadSignature,  // not signed with this key
    WrongIssuer,   // signed with this key under another key id
    NoRoomGrant,   // no room-join grant
    NotYetValid,
    Expired,
    OtherRoom,     // valid, but for another room than the one asked for
};

struct MediaTokenCheck {
    std::optional<MediaGrant> grant;  // set only when problem == None
    MediaTokenProblem problem = MediaTokenProblem::Malformed;

    bool ok() const { return problem == MediaTokenProblem::None; }
};

class MediaTokens {
public:
    // Until a key is set, a random one is drawn on first use.
    explicit MediaTokens(Random& random) : random_(random) {}

    void setKey(QByteArray key) { key_ = std::move(key); }
    // The id of the key ("iss"); "devkey" unless configured.
    void setKeyId(QString id) { keyId_ = std::move(id); }
    const QString& keyId() const { return keyId_; }
    void setUrl(QString url) { url_ = std::move(url); }
    const QString& url() const { return url_; }

    QString sign(const MediaGrant& grant);
    // The grant of a token this key signed, valid at `nowMs` (the server's clock) and, when `room`
    // is not empty, for that room; otherwise the problem.
    MediaTokenCheck verify(const QString& token, qint64 nowMs, const QString& room = {});

    static constexpr qint64 kRoomTokenMs = 6 * 60 * 60'000;
    static constexpr qint64 kProbeTokenMs = 10 * 60'000;
    // "nbf" may lie this far ahead of the verifier's clock (the school's clock can be set back
    // between issue and use); "exp" has no grace.
    static constexpr qint64 kNotBeforeGraceMs = 60'000;
    // Longer tokens are refused unread.
    static constexpr qsizetype kMaxTokenChars = 4096;

private:
    const QByteArray& key();

    Random& random_;
    QByteArray key_;
    QString keyId_ = QStringLiteral("devkey");
    QString url_;
};

} // namespace vl::dev
