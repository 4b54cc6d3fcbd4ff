/*
 * Checks the address builders against fixed bases: the paths they add, the exact signalling query,
 * the resume items, the http-to-WebSocket scheme change, and that an awkward token arrives
 * unchanged without adding query items.
 */
#include "room/media/engine/signal_urls.h"

#include "common/testing/qt_printers.h"

#include <QUrlQuery>
#include <gtest/gtest.h>

namespace vl::room {
namespace {

// The item's value fully decoded, as the server would read it.
QString item(const QUrl& url, const char* key) {
    return QUrlQuery(url).queryItemValue(QLatin1String(key), QUrl::FullyDecoded);
}

TEST(SignalUrls, TheSignallingAddressAddsRtcAndTheQuery) {
    struct Case {
        const char* base;
        const char* expectedWithoutQuery;
    };
    // Single and doubled trailing slashes are both dropped, and an IPv6 host stays in brackets.
    const Case cases[] = {
        {"ws://127.0.0.1:7880", "ws://127.0.0.1:7880/rtc"},
        {"ws://127.0.0.1:7880/", "ws://127.0.0.1:7880/rtc"},
        {"wss://media.example.edu/livekit//", "wss://media.example.edu/livekit/rtc"},
        {"ws://[::1]:7880", "ws://[::1]:7880/rtc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base);
        const QUrl url = signalUrl(QString::fromLatin1(c.base), QStringLiteral("tok"));
        EXPECT_EQ(loggableAddress(url), QString::fromLatin1(c.expectedWithoutQuery));
        // The exact query text, item order included.
        EXPECT_EQ(url.query(), "access_token=tok&auto_subscribe=1&protocol=9&reconnect=0");
    }
}

TEST(SignalUrls, AResumeNamesTheParticipant) {
    const QUrl url = signalUrl(QStringLiteral("ws://h:1"), QStringLiteral("tok"), QStringLiteral("PA_me"));
    EXPECT_EQ(item(url, "reconnect"), "1");
    EXPECT_EQ(item(url, "sid"), "PA_me");
}

TEST(SignalUrls, TheTokenArrivesAsItIs) {
    // Characters that mean something in a query must not change the token or add items.
    const QString token = QStringLiteral("a+b/c=d&reconnect=1 %20é.x-y_z~");
    for (const QUrl& url : {signalUrl(QStringLiteral("ws://h:1"), token), mediaSimUrl(QStringLiteral("ws://h:1"), token)}) {
        EXPECT_EQ(item(url, "access_token"), token);
        // The fake reconnect item in the token must not add one: the signalling address has
        // exactly its own, the side channel none.
        EXPECT_EQ(QUrlQuery(url).allQueryItemValues(QStringLiteral("reconnect")).size(),
                  url.path().endsWith("/rtc") ? 1 : 0);
        // The address as sent keeps the encoding.
        EXPECT_FALSE(url.toString(QUrl::FullyEncoded).contains("a+b"));
    }
}

TEST(SignalUrls, TheSideChannelIsAWebSocketOnTheSameHost) {
    struct Case {
        const char* base;
        const char* expected;
    };
    const Case cases[] = {
        {"ws://127.0.0.1:7880/", "ws://127.0.0.1:7880/edu/media-sim"},
        {"wss://media.example.edu", "wss://media.example.edu/edu/media-sim"},
        {"http://127.0.0.1:7880", "ws://127.0.0.1:7880/edu/media-sim"},
        {"https://media.example.edu/", "wss://media.example.edu/edu/media-sim"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base);
        const QUrl url = mediaSimUrl(QString::fromLatin1(c.base), QStringLiteral("tok"));
        EXPECT_EQ(loggableAddress(url), QString::fromLatin1(c.expected));
        EXPECT_EQ(item(url, "access_token"), "tok");
    }
}

} // namespace
} // namespace vl::room
