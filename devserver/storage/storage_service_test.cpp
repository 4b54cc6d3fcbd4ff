/*
 * Drives StorageService end to end through plain HttpRequest values built from the URLs it hands
 * out. A fixed signer key and a fake clock make every URL and expiry repeatable. The cases cover
 * the shape of upload targets, a full upload and download, every PUT and GET refusal code, expiry
 * on the exact millisecond, the size check when no hash is signed, and reset retiring old URLs.
 */
#include "devserver/storage/storage_service.h"

#include "common/testing/fake_time.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace vl::devserver;
using vl::HttpRequest;
using vl::HttpResponse;

namespace {

const QByteArray kBody = "\x89PNG fake image bytes";
// Lower-case hex SHA-256, the form the service signs, stores and compares.
QString sha256Hex(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

HttpRequest requestFor(const QByteArray& method, const QString& url, const QByteArray& body = {},
                       const QList<std::pair<QByteArray, QByteArray>>& headers = {}) {
    HttpRequest r;
    r.method = method;
    // Keeps only the part from "/edu/" on, dropping the origin, then splits path and query at the
    // first '?' as the routes expect. Headers are added exactly as given.
    const QByteArray target = url.toLatin1().mid(url.indexOf(QLatin1String("/edu/")));
    r.target = target;
    const qsizetype q = target.indexOf('?');
    r.path = q < 0 ? target : target.left(q);
    r.query = q < 0 ? QByteArray() : target.mid(q + 1);
    r.body = body;
    r.contentLength = body.size();
    for (const auto& [name, value] : headers) r.headers.add(name, value);
    return r;
}

// Reads error.code from a storageError body. A successful response, whose body is not that JSON,
// gives an empty string.
QString codeOf(const HttpResponse& response) {
    return QJsonDocument::fromJson(response.body).object().value("error").toObject().value("code").toString();
}

class StorageServiceTest : public ::testing::Test {
protected:
    // Every URL handed out starts with this origin, which requestFor strips again.
    StorageServiceTest() { storage.setPublicOrigin("http://127.0.0.1:4000"); }

    // Declares the body's real hash and size and image/png, so a PUT of that body with
    // headersOf(target) succeeds. EXPECT_TRUE records a failure but lets the test go on with an
    // empty target.
    UploadTarget target(const QString& key = "boards/b1/a.png", const QByteArray& body = kBody) {
        auto t = storage.uploadTarget(key, "image/png", sha256Hex(body), body.size());
        EXPECT_TRUE(t);
        return t.value_or(UploadTarget{});
    }
    // Turns the "Name: value" lines back into header pairs, splitting at the first colon and
    // trimming both sides.
    static QList<std::pair<QByteArray, QByteArray>> headersOf(const UploadTarget& t) {
        QList<std::pair<QByteArray, QByteArray>> out;
        for (const QString& line : t.putHeaders) {
            const qsizetype colon = line.indexOf(u':');
            out.append({line.left(colon).trimmed().toLatin1(), line.mid(colon + 1).trimmed().toLatin1()});
        }
        return out;
    }

    vl::testing::FakeClock clock;
    // A fixed key makes the signatures the same on every run, unlike the fresh random key of the
    // one-argument constructor.
    StorageService storage{clock, StorageSigner("per-run-key-for-tests-0123456789")};
};

TEST_F(StorageServiceTest, UploadTargetNamesTheUrlAndTheHeadersToSend) {
    const UploadTarget t = target();
    EXPECT_TRUE(t.putUrl.startsWith("http://127.0.0.1:4000/edu/storage/boards/b1/a.png?exp="));
    // The hash sits between exp and sig, the order in which signUrl appends them.
    EXPECT_TRUE(t.putUrl.contains("&sha=" + sha256Hex(kBody) + "&sig="));
    EXPECT_EQ(t.putHeaders, QStringList({"Content-Type: image/png", "X-Checksum-SHA256: " + sha256Hex(kBody)}));
    EXPECT_EQ(t.expiresAtMs, clock.wallMs() + storage.options().uploadTtlMs);

    // Without a hash, the URL has no sha parameter and Content-Type is the only header to send.
    const auto noHash = storage.uploadTarget("boards/b1/c.png", "image/png", {}, 10);
    ASSERT_TRUE(noHash);
    EXPECT_FALSE(noHash->putUrl.contains("sha="));
    EXPECT_EQ(noHash->putHeaders, QStringList({"Content-Type: image/png"}));

    // Each refusal in turn: a ".." segment, a hash that is not 64 lower-case hex chars, CR/LF in
    // the content type, a type with no slash, and a size one byte over maxObjectBytes.
    EXPECT_FALSE(storage.uploadTarget("../x", "image/png", {}, 1));
    EXPECT_FALSE(storage.uploadTarget("x", "image/png", "ABC", 1));
    EXPECT_FALSE(storage.uploadTarget("x", "image/png\r\nX-Evil: 1", {}, 1));
    EXPECT_FALSE(storage.uploadTarget("x", "png", {}, 1));
    EXPECT_FALSE(storage.uploadTarget("x", "image/png", {}, storage.options().maxObjectBytes + 1));
}

TEST_F(StorageServiceTest, UploadThenDownloadRoundTrip) {
    const UploadTarget t = target();
    const HttpResponse put = storage.handlePut(requestFor("PUT", t.putUrl, kBody, headersOf(t)));
    ASSERT_EQ(put.status, 200) << put.body.toStdString();
    // The ETag must be the quoted hash of the uploaded body.
    EXPECT_EQ(put.headers.value("etag"), '"' + sha256Hex(kBody).toLatin1() + '"');

    const auto url = storage.downloadUrl("boards/b1/a.png");
    ASSERT_TRUE(url);
    // With no ttl given, the download URL gets downloadTtlMs.
    EXPECT_EQ(url->expiresAtMs, clock.wallMs() + storage.options().downloadTtlMs);
    const HttpResponse get = storage.handleGet(requestFor("GET", url->url));
    ASSERT_EQ(get.status, 200) << get.body.toStdString();
    EXPECT_EQ(get.body, kBody);
    EXPECT_EQ(get.headers.value("content-type"), "image/png");
    EXPECT_EQ(get.headers.value("x-content-type-options"), "nosniff");
    // The stored hash is computed by the server from the body it received.
    EXPECT_EQ(storage.object("boards/b1/a.png")->sha256, sha256Hex(kBody).toLatin1());
}

TEST_F(StorageServiceTest, PutRefusals) {
    const UploadTarget t = target();
    const auto headers = headersOf(t);
    QString tampered = t.putUrl;
    // The signature is the last query parameter, so flipping its last char between '0' and '1'
    // keeps it 64 lower-case hex chars. It still parses and fails only the HMAC comparison.
    tampered[tampered.size() - 1] = tampered.endsWith(u'0') ? u'1' : u'0';
    // Signed for GET at the same path, this URL lets the PUT check tell a wrong method from a bad
    // signature.
    const QString downloadOnly = storage.downloadUrl("boards/b1/a.png")->url;
    // with, without and replaced copy the declared headers and add, drop or swap one, so each case
    // differs from the valid PUT in a single way.
    auto with = [&](QByteArray name, QByteArray value) {
        auto h = headers;
        h.append({name, value});
        return h;
    };
    auto without = [&](QByteArray name) {
        auto h = headers;
        h.removeIf([&](const auto& e) { return e.first == name; });
        return h;
    };
    auto replaced = [&](QByteArray name, QByteArray value) {
        auto h = without(name);
        h.append({name, value});
        return h;
    };

    struct Case {
        const char* what;
        HttpRequest request;
        int status;
        QString code;
    };
    // Each case breaks one thing in the good PUT. "other body" no longer matches the signed hash,
    // and a missing Content-Type reads as empty and fails against image/png. The forbidden-header
    // cases give 400 rather than 403 because headers are checked before the signature.
    const Case cases[] = {
        {"tampered signature", requestFor("PUT", tampered, kBody, headers), 403, "SIGNATURE_MISMATCH"},
        {"unsigned", requestFor("PUT", "/edu/storage/boards/b1/a.png", kBody, headers), 403, "SIGNATURE_MISSING"},
        {"signed for GET", requestFor("PUT", downloadOnly, kBody, headers), 403, "METHOD_NOT_SIGNED"},
        {"other body", requestFor("PUT", t.putUrl, "other bytes!!!!!!!!!!", headers), 403, "CONTENT_SHA256_MISMATCH"},
        {"checksum header changed", requestFor("PUT", t.putUrl, kBody, replaced("X-Checksum-SHA256", QByteArray(64, 'a'))),
         403, "CONTENT_SHA256_MISMATCH"},
        {"content type changed", requestFor("PUT", t.putUrl, kBody, replaced("Content-Type", "text/html")), 403,
         "CONTENT_TYPE_MISMATCH"},
        {"content type missing", requestFor("PUT", t.putUrl, kBody, without("Content-Type")), 403,
         "CONTENT_TYPE_MISMATCH"},
        {"authorization", requestFor("PUT", t.putUrl, kBody, with("Authorization", "Bearer abc")), 400,
         "HEADER_NOT_ALLOWED"},
        {"device key", requestFor("PUT", t.putUrl, kBody, with("X-Velinora-Device", "k")), 400, "HEADER_NOT_ALLOWED"},
        {"request id", requestFor("PUT", t.putUrl, kBody, with("X-Request-ID", "w-0123456789")), 400,
         "HEADER_NOT_ALLOWED"},
        {"cookie", requestFor("PUT", t.putUrl, kBody, with("Cookie", "a=b")), 400, "HEADER_NOT_ALLOWED"},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE names the failing case in the test output.
        SCOPED_TRACE(c.what);
        const HttpResponse r = storage.handlePut(c.request);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(codeOf(r), c.code);
    }
    // None of the refused attempts stored anything, and the same signed URL still works
    // afterwards.
    EXPECT_EQ(storage.object("boards/b1/a.png"), nullptr);

    // Only the headers given, as given, are accepted.
    EXPECT_EQ(storage.handlePut(requestFor("PUT", t.putUrl, kBody, headers)).status, 200);
}

TEST_F(StorageServiceTest, UrlsStopWorkingAtTheirExpiryOnTheServerClock) {
    const UploadTarget t = target();
    // Advancing exactly uploadTtlMs makes now equal to exp, which check already treats as expired.
    clock.advance(storage.options().uploadTtlMs);
    const HttpResponse late = storage.handlePut(requestFor("PUT", t.putUrl, kBody, headersOf(t)));
    EXPECT_EQ(late.status, 403);
    EXPECT_EQ(codeOf(late), "URL_EXPIRED");

    // The new target is signed from the advanced clock, so its expiry lies a full TTL ahead again.
    const UploadTarget fresh = target();
    ASSERT_EQ(storage.handlePut(requestFor("PUT", fresh.putUrl, kBody, headersOf(fresh))).status, 200);
    const SignedUrl get = *storage.downloadUrl("boards/b1/a.png", 1000);
    // At 999 ms the 1000 ms URL still works. At 1000 ms it has expired, since the rule is now >=
    // exp.
    clock.advance(999);
    EXPECT_EQ(storage.handleGet(requestFor("GET", get.url)).status, 200);
    clock.advance(1);
    EXPECT_EQ(codeOf(storage.handleGet(requestFor("GET", get.url))), "URL_EXPIRED");
}

TEST_F(StorageServiceTest, UploadWithoutDeclaredHashChecksTheSize) {
    // No hash is signed, so only the declared size catches a body cut to its first 3 bytes. The
    // full body then goes through.
    const auto t = storage.uploadTarget("boards/b1/c.png", "image/png", {}, kBody.size());
    ASSERT_TRUE(t);
    const auto headers = headersOf(*t);
    const HttpResponse shorter = storage.handlePut(requestFor("PUT", t->putUrl, kBody.left(3), headers));
    EXPECT_EQ(codeOf(shorter), "SIZE_MISMATCH");
    EXPECT_EQ(storage.handlePut(requestFor("PUT", t->putUrl, kBody, headers)).status, 200);
}

TEST_F(StorageServiceTest, GetRefusals) {
    const UploadTarget t = target();
    ASSERT_EQ(storage.handlePut(requestFor("PUT", t.putUrl, kBody, headersOf(t))).status, 200);
    const QString url = storage.downloadUrl("boards/b1/a.png")->url;

    // The upload URL is signed for PUT, so a GET with it reports METHOD_NOT_SIGNED rather than a
    // plain mismatch.
    EXPECT_EQ(codeOf(storage.handleGet(requestFor("GET", t.putUrl))), "METHOD_NOT_SIGNED");
    EXPECT_EQ(codeOf(storage.handleGet(requestFor("GET", url, {}, {{"Authorization", "Bearer x"}}))),
              "HEADER_NOT_ALLOWED");
    // A validly signed URL for a key never uploaded passes every check and then finds nothing,
    // giving 404.
    const HttpResponse missing = storage.handleGet(requestFor("GET", storage.downloadUrl("boards/none.png")->url));
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(codeOf(missing), "NO_SUCH_OBJECT");
}

TEST_F(StorageServiceTest, ResetForgetsObjectsAndRetiresEarlierUrls) {
    const UploadTarget t = target();
    ASSERT_EQ(storage.handlePut(requestFor("PUT", t.putUrl, kBody, headersOf(t))).status, 200);
    const QString url = storage.downloadUrl("boards/b1/a.png")->url;
    // Under the new key, neither old URL matches for its own method or for the other one, so both
    // report SIGNATURE_MISMATCH.
    storage.reset();
    EXPECT_EQ(storage.object("boards/b1/a.png"), nullptr);
    EXPECT_EQ(codeOf(storage.handleGet(requestFor("GET", url))), "SIGNATURE_MISMATCH");
    EXPECT_EQ(codeOf(storage.handlePut(requestFor("PUT", t.putUrl, kBody, headersOf(t)))), "SIGNATURE_MISMATCH");
}

} // namespace
