// Pre-signed storage over real sockets: uploads with exactly the headers handed out, and the
// refusals of a changed URL, an expired one and a body that is not the signed one.
#include "tests/devserver/devserver_suite.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

using namespace vl::testing;

namespace {

// A status of 0 means no HTTP status was read, for example after the 30-second wait ran out.
struct StorageReply {
    int status = 0;
    QByteArray body;
    QString code;  // error.code of a refusal
};

class StorageOverHttp : public DevServerSuite {
protected:
    // Turns each "Name: value" line into a raw header, sends the verb, and runs a local event loop
    // until the reply finishes or 30 s pass. The refusal code is read from error.code in a JSON
    // body; any other body leaves the code empty.
    StorageReply send(const QByteArray& verb, const QString& url, const QStringList& headerLines,
                      const QByteArray& body = {}) {
        QNetworkRequest request{QUrl(url)};
        for (const QString& line : headerLines) {
            // Splits at the first colon only, so a header value may itself contain colons.
            const qsizetype colon = line.indexOf(u':');
            request.setRawHeader(line.left(colon).trimmed().toLatin1(), line.mid(colon + 1).trimmed().toLatin1());
        }
        QNetworkReply* reply = nam.sendCustomRequest(request, verb, body);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(30'000, &loop, &QEventLoop::quit);
        // The loop is skipped when the reply has already finished, because its finished signal
        // would not come again.
        if (!reply->isFinished()) loop.exec();
        StorageReply out;
        out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        out.body = reply->readAll();
        out.code = QJsonDocument::fromJson(out.body).object().value("error").toObject().value("code").toString();
        // The reply is freed once control returns to an event loop.
        reply->deleteLater();
        return out;
    }

    // The hex SHA-256 and the size of `body` go into the request, so the upload target is signed
    // for exactly these bytes under one fixed key. If the request fails, an empty object is
    // returned, so putUrl reads as an empty string.
    QJsonObject target(const QByteArray& body) {
        const auto t = control().uploadTarget("boards/b1/page.png", "image/png",
                                              QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex()),
                                              body.size());
        EXPECT_TRUE(t) << control().errorString().toStdString();
        return t.value_or(QJsonObject{});
    }
    // The signed headers are handed back unchanged; extra ones are appended by the refusal cases.
    static QStringList headersOf(const QJsonObject& target) {
        QStringList out;
        for (const QJsonValue& line : target.value("putHeaders").toArray()) out << line.toString();
        return out;
    }

    // The 8-byte PNG signature plus 4096 'p' bytes, 4104 bytes in all.
    const QByteArray image = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(4096, 'p');
    QNetworkAccessManager nam;
};

TEST_F(StorageOverHttp, UploadWithTheGivenHeadersThenDownload) {
    const QJsonObject t = target(image);
    const QString putUrl = t.value("putUrl").toString();
    // The upload URL is the storage path of the key followed by a signed query. A request id is
    // never part of it.
    EXPECT_TRUE(putUrl.startsWith(server().baseUrl().toString() + "/edu/storage/boards/b1/page.png?"));
    EXPECT_FALSE(putUrl.contains("X-Request-ID", Qt::CaseInsensitive));
    const StorageReply put = send("PUT", putUrl, headersOf(t), image);
    ASSERT_EQ(put.status, 200) << put.body.toStdString();

    const auto url = control().downloadUrl("boards/b1/page.png");
    ASSERT_TRUE(url);
    const StorageReply get = send("GET", *url, {});
    EXPECT_EQ(get.status, 200);
    EXPECT_EQ(get.body, image);
}

TEST_F(StorageOverHttp, Refusals) {
    const QJsonObject t = target(image);
    const QString putUrl = t.value("putUrl").toString();
    QString tampered = putUrl;
    // Flips the last character between '0' and '1', changing the signature but keeping its length.
    tampered[tampered.size() - 1] = tampered.endsWith(u'0') ? u'1' : u'0';
    QString otherKey = putUrl;
    // Swaps in another key and keeps the first key's query unchanged.
    otherKey.replace("page.png", "page2.png");

    struct Case {
        const char* what;
        QString url;
        QStringList headers;
        QByteArray body;
        int status;
        QString code;
    };
    // Replacing 'p' with 'q' keeps the body at 4104 bytes but changes its hash. Appending an
    // Authorization or X-Request-ID header is refused with 400, not 403.
    const Case cases[] = {
        {"tampered signature", tampered, headersOf(t), image, 403, "SIGNATURE_MISMATCH"},
        {"another key under the same signature", otherKey, headersOf(t), image, 403, "SIGNATURE_MISMATCH"},
        {"a body that is not the signed one", putUrl, headersOf(t), QByteArray(image).replace('p', 'q'), 403,
         "CONTENT_SHA256_MISMATCH"},
        {"school credentials", putUrl, headersOf(t) << "Authorization: Bearer abc", image, 400, "HEADER_NOT_ALLOWED"},
        {"a request id", putUrl, headersOf(t) << "X-Request-ID: w-00112233445566778899aabbccddeeff", image, 400,
         "HEADER_NOT_ALLOWED"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const StorageReply r = send("PUT", c.url, c.headers, c.body);
        EXPECT_EQ(r.status, c.status) << r.body.toStdString();
        EXPECT_EQ(r.code, c.code);
    }
    EXPECT_EQ(send("GET", *control().downloadUrl("boards/b1/page.png"), {}).status, 404);  // nothing was stored
    // A GET on the upload URL is refused because only PUT was signed.
    EXPECT_EQ(send("GET", putUrl, {}).code, "METHOD_NOT_SIGNED");
}

TEST_F(StorageOverHttp, UrlsExpireOnTheServerClock) {
    const QJsonObject t = target(image);
    // 15 × 60'000 + 1 = 900'001 ms, one millisecond past the upload URL's lifetime.
    ASSERT_TRUE(control().shiftClock(15 * 60'000 + 1));
    const StorageReply late = send("PUT", t.value("putUrl").toString(), headersOf(t), image);
    EXPECT_EQ(late.status, 403);
    EXPECT_EQ(late.code, "URL_EXPIRED");

    // A new target is needed because the first URL has expired; it uses the same key.
    const QJsonObject fresh = target(image);
    ASSERT_EQ(send("PUT", fresh.value("putUrl").toString(), headersOf(fresh), image).status, 200);
    // The download URL is asked for with a 60'000 ms lifetime. After moving the clock exactly
    // 60'000 ms, it is already expected to be refused.
    const auto url = control().downloadUrl("boards/b1/page.png", 60'000);
    ASSERT_TRUE(url);
    EXPECT_EQ(send("GET", *url, {}).status, 200);
    ASSERT_TRUE(control().shiftClock(60'000));
    EXPECT_EQ(send("GET", *url, {}).code, "URL_EXPIRED");
}

} // namespace
