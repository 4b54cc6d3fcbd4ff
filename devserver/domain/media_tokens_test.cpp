// Media-room access tokens: the JSON Web Token form the media server reads, and every way a token
// is refused.
#include "devserver/domain/media_tokens.h"

#include "common/testing/fake_time.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <gtest/gtest.h>

namespace vl::dev {
namespace {

// Checks MediaTokens by reading its output with Qt's own JSON, Base64 and HMAC tools, and by
// building tokens by hand through handMade, so each test compares against an independent signer
// rather than against sign itself. The fixture gives its MediaTokens a fixed key, so hand-made
// tokens signed with kKey verify unless a row changes something. The refusal table then gives
// verify one altered token per row and expects exactly one problem for each. Every token part is
// base64url without padding.
constexpr auto kB64 = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;
// A whole number of seconds in milliseconds, so kNow / 1000 is exact and the seconds in "nbf" and
// "exp" convert back to the same milliseconds.
constexpr qint64 kNow = 1'790'000'000'000;
const QByteArray kKey = "a media key only this test knows";

// Decodes part `index` (0 header, 1 claims) of a dotted token into a JSON object; a part that is
// not JSON yields an empty object.
QJsonObject partOf(const QString& token, int index) {
    return QJsonDocument::fromJson(QByteArray::fromBase64(token.toLatin1().split('.').at(index), kB64)).object();
}

// A token signed with `key` over the given header and claims, as another signer would make it.
QString handMade(const QJsonObject& header, const QJsonObject& claims, const QByteArray& key = kKey) {
    // Qt writes compact JSON with its keys sorted, so this reproduces sign's bytes only if sign
    // serialises the same way; the MAC is always SHA-256, whatever "alg" the header names.
    const QByteArray input = QJsonDocument(header).toJson(QJsonDocument::Compact).toBase64(kB64) + '.' +
                             QJsonDocument(claims).toJson(QJsonDocument::Compact).toBase64(kB64);
    return QString::fromLatin1(
        input + '.' + QMessageAuthenticationCode::hash(input, key, QCryptographicHash::Sha256).toBase64(kB64));
}

class MediaTokensTest : public ::testing::Test {
protected:
    // Hand-made tokens default to this same key, so a row fails only for the change it makes.
    MediaTokensTest() { tokens.setKey(kKey); }

    // An hour-long grant that starts at kNow; the values go in MediaGrant's declaration order:
    // identity, room, expiresAtMs, name, notBeforeMs.
    MediaGrant grant(const QString& room = QStringLiteral("cs-mon-3a-tv-20260928-0947")) const {
        return {QStringLiteral("gv-huong"), room, kNow + 60 * 60'000, QStringLiteral("Nguyễn Thị Thanh Hương"), kNow};
    }

    // Declared before `tokens`, so it is constructed first: MediaTokens keeps a reference to it.
    vl::testing::FakeRandom random;
    MediaTokens tokens{random};
};

TEST_F(MediaTokensTest, SignsTheMediaServersClaims) {
    const QString token = tokens.sign(grant());
    EXPECT_EQ(token.count(u'.'), 2);
    EXPECT_EQ(partOf(token, 0), (QJsonObject{{"alg", "HS256"}, {"typ", "JWT"}}));
    const QJsonObject claims = partOf(token, 1);
    // JSON numbers are doubles, so the expected seconds are doubles too: nbf is kNow / 1000 and
    // exp is 3600 seconds later.
    EXPECT_EQ(claims, (QJsonObject{{"iss", "devkey"},
                                   {"sub", "gv-huong"},
                                   {"name", QStringLiteral("Nguyễn Thị Thanh Hương")},
                                   {"nbf", double(kNow / 1000)},
                                   {"exp", double(kNow / 1000 + 3600)},
                                   {"video", QJsonObject{{"room", "cs-mon-3a-tv-20260928-0947"},
                                                         {"roomJoin", true},
                                                         {"canPublish", true},
                                                         {"canSubscribe", true},
                                                         {"canPublishData", false}}}}));
    // Another signer with the same key makes the same token: the signature is standard HS256.
    EXPECT_EQ(handMade(partOf(token, 0), claims), token);

    // Verifying turns the seconds back into milliseconds: an exp 3600 seconds after nbf gives
    // expiresAtMs kNow + 3'600'000.
    const MediaTokenCheck check = tokens.verify(token, kNow, QStringLiteral("cs-mon-3a-tv-20260928-0947"));
    ASSERT_TRUE(check.ok());
    EXPECT_EQ(check.grant->identity, "gv-huong");
    EXPECT_EQ(check.grant->room, "cs-mon-3a-tv-20260928-0947");
    EXPECT_EQ(check.grant->name, QStringLiteral("Nguyễn Thị Thanh Hương"));
    EXPECT_EQ(check.grant->expiresAtMs, kNow + 3600'000);
    EXPECT_EQ(check.grant->notBeforeMs, kNow);
}

TEST_F(MediaTokensTest, ConfiguredKeyIdIsTheIssuer) {
    tokens.setKeyId(QStringLiteral("school-key-2"));
    const QString token = tokens.sign(grant());
    EXPECT_EQ(partOf(token, 1).value("iss").toString(), "school-key-2");
    // The same instance verifies, so the issuer it expects is the key id it now signs as.
    EXPECT_TRUE(tokens.verify(token, kNow).ok());
}

TEST_F(MediaTokensTest, WithoutAConfiguredKeyEachServerDrawsItsOwn) {
    vl::testing::FakeRandom otherRandom;
    // Neither MediaTokens gets setKey, so each draws its key from its own Random on first use; the
    // test expects the two sources to give different keys, so the second cannot verify the first's
    // token.
    otherRandom.push(QByteArray(32, 'z'));
    MediaTokens first{random};
    MediaTokens second{otherRandom};
    const QString token = first.sign(grant());
    EXPECT_TRUE(first.verify(token, kNow).ok());
    EXPECT_EQ(second.verify(token, kNow).problem, MediaTokenProblem::BadSignature);
}

TEST_F(MediaTokensTest, RefusesEveryTokenItShouldNot) {
    const QString good = tokens.sign(grant());
    const QList<QByteArray> parts = good.toLatin1().split('.');
    const QJsonObject header = partOf(good, 0);
    const QJsonObject claims = partOf(good, 1);
    // An undefined value removes the claim and any other value replaces it; the result is
    // re-signed with kKey, so only the claim checks can refuse it.
    const auto withClaim = [&](const QString& name, const QJsonValue& value) {
        QJsonObject c = claims;
        if (value.isUndefined()) c.remove(name);
        else c.insert(name, value);
        return handMade(header, c);
    };
    const auto withVideo = [&](const QString& name, const QJsonValue& value) {
        QJsonObject video = claims.value("video").toObject();
        if (value.isUndefined()) video.remove(name);
        else video.insert(name, value);
        return withClaim(QStringLiteral("video"), video);
    };
    // The payload changed after signing: one letter of the identity.
    QJsonObject tamperedClaims = claims;
    tamperedClaims.insert("sub", "gv-huonh");
    // Keeps the original header and signature, so the token stays well formed and the signature
    // check is what refuses it.
    const QString tampered = QString::fromLatin1(
        parts[0] + '.' + QJsonDocument(tamperedClaims).toJson(QJsonDocument::Compact).toBase64(kB64) + '.' + parts[2]);
    // The last signature character with other unused bits decodes to the same bytes: refused all the same.
    QByteArray sloppy = parts[2];
    // A 32-byte HMAC is 43 base64url characters, and the last one carries 4 data bits and 2 unused
    // ones. 'A' and 'B' differ only in the lowest bit, so that swap changes the text but not the
    // decoded bytes. Verification compares the canonical signature text, so the row still expects
    // BadSignature.
    sloppy.back() = sloppy.back() == 'A' ? 'B' : 'A';

    // Each row pairs a token with the verifier's clock and the room asked for, and names the one
    // problem expected. The expiry rows show that "exp" is exclusive: a second before it passes,
    // and at it the token fails. The "nbf" rows lie 120 and 30 seconds ahead of now, on either
    // side of the 60-second grace.
    const struct Row {
        const char* label;
        QString token;
        qint64 now;
        QString room;
        MediaTokenProblem problem;
    } rows[] = {
        {"good", good, kNow, {}, MediaTokenProblem::None},
        {"good for its room", good, kNow, QStringLiteral("cs-mon-3a-tv-20260928-0947"), MediaTokenProblem::None},
        {"another room", good, kNow, QStringLiteral("probe_gv-huong"), MediaTokenProblem::OtherRoom},
        {"a second before expiry", good, kNow + 3600'000 - 1000, {}, MediaTokenProblem::None},
        {"at expiry", good, kNow + 3600'000, {}, MediaTokenProblem::Expired},
        {"not valid for two minutes yet", tokens.sign({grant().identity, grant().room, kNow + 3600'000, {}, kNow + 120'000}),
         kNow, {}, MediaTokenProblem::NotYetValid},
        {"valid in half a minute (clock set back)", tokens.sign({grant().identity, grant().room, kNow + 3600'000, {}, kNow + 30'000}),
         kNow, {}, MediaTokenProblem::None},
        {"tampered payload", tampered, kNow, {}, MediaTokenProblem::BadSignature},
        {"signature of another key", handMade(header, claims, "another key entirely, 32 bytes.."), kNow, {},
         MediaTokenProblem::BadSignature},
        {"signature changed", QString::fromLatin1(parts[0] + '.' + parts[1] + '.' + sloppy), kNow, {},
         MediaTokenProblem::BadSignature},
        {"no signature", QString::fromLatin1(parts[0] + '.' + parts[1] + '.'), kNow, {}, MediaTokenProblem::Malformed},
        {"algorithm none", QString::fromLatin1(QJsonDocument(QJsonObject{{"alg", "none"}, {"typ", "JWT"}}).toJson(QJsonDocument::Compact).toBase64(kB64) + '.' + parts[1] + '.'),
         kNow, {}, MediaTokenProblem::Malformed},
        {"algorithm HS512 signed with the key", handMade({{"alg", "HS512"}, {"typ", "JWT"}}, claims), kNow, {},
         MediaTokenProblem::Malformed},
        {"another type", handMade({{"alg", "HS256"}, {"typ", "JOSE+JSON"}}, claims), kNow, {}, MediaTokenProblem::Malformed},
        {"two parts", QString::fromLatin1(parts[0] + '.' + parts[1]), kNow, {}, MediaTokenProblem::Malformed},
        {"four parts", good + QStringLiteral(".x"), kNow, {}, MediaTokenProblem::Malformed},
        {"padding", QString::fromLatin1(parts[0] + "=." + parts[1] + '.' + parts[2]), kNow, {}, MediaTokenProblem::Malformed},
        {"not base64", QStringLiteral("a b.c.d"), kNow, {}, MediaTokenProblem::Malformed},
        {"empty", QString(), kNow, {}, MediaTokenProblem::Malformed},
        {"too long", QString(MediaTokens::kMaxTokenChars + 1, u'a'), kNow, {}, MediaTokenProblem::Malformed},
        {"no identity", withClaim("sub", QJsonValue::Undefined), kNow, {}, MediaTokenProblem::Malformed},
        {"expiry as text", withClaim("exp", QString::number(kNow / 1000 + 3600)), kNow, {}, MediaTokenProblem::Malformed},
        {"no nbf", withClaim("nbf", QJsonValue::Undefined), kNow, {}, MediaTokenProblem::Malformed},
        {"another issuer", withClaim("iss", "otherkey"), kNow, {}, MediaTokenProblem::WrongIssuer},
        {"no issuer", withClaim("iss", QJsonValue::Undefined), kNow, {}, MediaTokenProblem::WrongIssuer},
        {"no video grant", withClaim("video", QJsonValue::Undefined), kNow, {}, MediaTokenProblem::NoRoomGrant},
        {"room join not granted", withVideo("roomJoin", false), kNow, {}, MediaTokenProblem::NoRoomGrant},
        {"no room", withVideo("room", QJsonValue::Undefined), kNow, {}, MediaTokenProblem::NoRoomGrant},
    };
    // SCOPED_TRACE names the failing row; a grant must come back exactly when the problem is None.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        const MediaTokenCheck check = tokens.verify(row.token, row.now, row.room);
        EXPECT_EQ(check.problem, row.problem);
        EXPECT_EQ(check.grant.has_value(), row.problem == MediaTokenProblem::None);
    }
}

} // namespace
} // namespace vl::dev
