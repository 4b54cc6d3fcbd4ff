/*
 * Checks the pre-signed storage URL rules through their public functions: which keys and paths
 * count as storage keys, how strictly a signed query is parsed, the exact HMAC for one fixed key
 * and set of inputs, and what check returns for each kind of change to a signed URL. The fixed
 * values below are shared by the signing tests, so the expected signature and URL strings stay
 * tied to one set of inputs.
 */
#include "devserver/storage/storage_signature.h"

#include <gtest/gtest.h>

using namespace vl::devserver;

namespace {

const QByteArray kKey = "0123456789abcdef0123456789abcdef";
// Sixty-four lower-case hex digits, so it is accepted as a declared content hash; its upper-case
// form is rejected in the query test below.
const QByteArray kSha = QByteArray("ab").repeated(32);
const QByteArray kPath = "/edu/storage/boards/b1/a.png";
// The same expiry appears as decimal text in the signed URL and in the parse test, so changing it
// also changes those strings and the expected signature.
constexpr qint64 kExp = 1'790'000'060'000;

TEST(StorageKey, AcceptsSafeSegmentsOnly) {
    struct Case {
        QString key;
        bool valid;
    };
    // The rejected keys cover empty segments from doubled or edge slashes, dot segments,
    // characters outside letters, digits and "._-", percent-encoding and non-ASCII. The last two
    // rows test the 512-character limit from both sides.
    const Case cases[] = {
        {"a", true},
        {"boards/b1/asset-01.png", true},
        {"A_b.c-d/e", true},
        {"", false},
        {"/a", false},
        {"a/", false},
        {"a//b", false},
        {"a/../b", false},
        {"..", false},
        {"a/./b", false},
        {"a b", false},
        {"a%2Fb", false},
        {"a?b", false},
        {"ä", false},
        {QString(512, u'k'), true},
        {QString(513, u'k'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        EXPECT_EQ(isValidStorageKey(c.key), c.valid);
    }
}

TEST(StorageKey, ComesFromStoragePathsOnly) {
    EXPECT_EQ(storageKeyOfPath("/edu/storage/boards/b1/a.png"), QString("boards/b1/a.png"));
    EXPECT_EQ(storageKeyOfPath("/edu/storage/"), std::nullopt);
    // The dot segments make the key invalid, so a path that would climb out of the storage prefix
    // yields no key at all.
    EXPECT_EQ(storageKeyOfPath("/edu/storage/a/../../graphql"), std::nullopt);
    EXPECT_EQ(storageKeyOfPath("/edu/other/a"), std::nullopt);
    EXPECT_EQ(storagePath("x/y"), "/edu/storage/x/y");
}

TEST(SignedQuery, ParsesTheThreeFieldsStrictly) {
    const QByteArray sig = QByteArray("0f").repeated(32);
    struct Case {
        QByteArray query;
        bool ok;
    };
    // Field order does not matter. Any of these rejects the whole query: a duplicate field, a
    // negative, non-numeric or empty expiry, upper-case or short hex, an empty sha, an extra
    // parameter, or even a trailing "&".
    const Case cases[] = {
        {"exp=5&sig=" + sig, true},
        {"exp=5&sha=" + kSha + "&sig=" + sig, true},
        {"sig=" + sig + "&exp=5&sha=" + kSha, true},
        {"", false},
        {"exp=5", false},
        {"sig=" + sig, false},
        {"exp=5&sig=" + sig + "&sig=" + sig, false},
        {"exp=5&exp=6&sig=" + sig, false},
        {"exp=-5&sig=" + sig, false},
        {"exp=5x&sig=" + sig, false},
        {"exp=&sig=" + sig, false},
        {"exp=5&sig=" + sig.toUpper(), false},
        {"exp=5&sig=" + sig.left(63), false},
        {"exp=5&sha=" + kSha.toUpper() + "&sig=" + sig, false},
        {"exp=5&sha=&sig=" + sig, false},
        {"exp=5&sig=" + sig + "&X-Request-ID=w-1", false},
        {"exp=5&sig=" + sig + "&", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query.toStdString());
        EXPECT_EQ(parseSignedQuery(c.query).has_value(), c.ok);
    }
    const auto q = parseSignedQuery("exp=1790000060000&sha=" + kSha + "&sig=" + sig);
    ASSERT_TRUE(q);
    EXPECT_EQ(q->expiresAtMs, kExp);
    EXPECT_EQ(q->sha256, kSha);
    EXPECT_EQ(q->signature, sig);
}

TEST(StorageSigner, SignsMethodPathExpiryAndHashWithHmacSha256) {
    const StorageSigner signer(kKey);
    // HMAC-SHA256(key, "PUT\n<path>\n<exp>\n<sha>"), computed independently.
    EXPECT_EQ(signer.signature("PUT", kPath, kExp, kSha),
              "84f84c290993e2b91845cf38684861a755b262b60bd03af3a65619928354a320");
    EXPECT_EQ(signer.signUrl("PUT", kPath, kExp, kSha),
              kPath + "?exp=1790000060000&sha=" + kSha +
                  "&sig=84f84c290993e2b91845cf38684861a755b262b60bd03af3a65619928354a320");
    // Without a declared hash, the URL carries no sha field, matching the empty hash that was
    // signed.
    EXPECT_FALSE(signer.signUrl("GET", kPath, kExp, {}).contains("sha="));
}

TEST(StorageSigner, RefusesEveryChangeToASignedUrl) {
    const StorageSigner signer(kKey);
    const QByteArray url = signer.signUrl("PUT", kPath, kExp, kSha);
    const QByteArray query = url.mid(url.indexOf('?') + 1);
    QByteArray flipped = query;
    // The last character of the query is the last hex digit of sig. Setting it to whichever of '0'
    // and '1' it is not always changes the signature while keeping it well-formed.
    flipped[flipped.size() - 1] = flipped.endsWith('0') ? '1' : '0';
    QByteArray noSha = query;
    // This relies on signUrl placing "&sha=..." right after exp, as the expected URL above shows.
    noSha.replace("&sha=" + kSha, "");
    QByteArray otherSha = query;
    otherSha.replace(kSha, QByteArray("cd").repeated(32));
    QByteArray laterExp = query;
    laterExp.replace("exp=1790000060000", "exp=1790000060001");

    struct Case {
        const char* what;
        QByteArray method;
        QByteArray path;
        QByteArray query;
        qint64 now;
        SignatureCheck expected;
    };
    // Expiry is exclusive: the URL is valid until one millisecond before exp. A method change is
    // reported as WrongMethod, separately from other changes. An empty query fails parsing, so it
    // is Malformed before any signature is checked.
    const Case cases[] = {
        {"as signed", "PUT", kPath, query, kExp - 1, SignatureCheck::Valid},
        {"at expiry", "PUT", kPath, query, kExp, SignatureCheck::Expired},
        {"after expiry", "PUT", kPath, query, kExp + 60'000, SignatureCheck::Expired},
        {"signature changed", "PUT", kPath, flipped, kExp - 1, SignatureCheck::BadSignature},
        {"hash removed", "PUT", kPath, noSha, kExp - 1, SignatureCheck::BadSignature},
        {"hash replaced", "PUT", kPath, otherSha, kExp - 1, SignatureCheck::BadSignature},
        {"expiry moved", "PUT", kPath, laterExp, kExp - 1, SignatureCheck::BadSignature},
        {"other path", "PUT", "/edu/storage/boards/b1/b.png", query, kExp - 1, SignatureCheck::BadSignature},
        {"other method", "GET", kPath, query, kExp - 1, SignatureCheck::WrongMethod},
        {"no query", "PUT", kPath, "", kExp - 1, SignatureCheck::Malformed},
        // A bad signature is reported as such even when the URL has expired too.
        {"changed and expired", "PUT", kPath, flipped, kExp + 1, SignatureCheck::BadSignature},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(signer.check(c.method, c.path, parseSignedQuery(c.query), c.now), c.expected);
    }
}

TEST(StorageSigner, FreshKeysDoNotAcceptEachOthersUrls) {
    const StorageSigner first = StorageSigner::withFreshKey();
    const StorageSigner second = StorageSigner::withFreshKey();
    const QByteArray url = first.signUrl("GET", kPath, kExp, {});
    const auto query = parseSignedQuery(url.mid(url.indexOf('?') + 1));
    EXPECT_EQ(first.check("GET", kPath, query, kExp - 1), SignatureCheck::Valid);
    // Each signer draws its own random key, so a URL signed by one must fail the other's signature
    // check.
    EXPECT_EQ(second.check("GET", kPath, query, kExp - 1), SignatureCheck::BadSignature);
}

} // namespace
