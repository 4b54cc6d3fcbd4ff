/*
 * Tests the request-id rules and CommandAnswers: which ids are valid, that a valid incoming id is
 * kept and any other replaced, that keys separate senders and ids, and that kept answers follow
 * the first-answer, expiry and oldest-first rules under a fake clock the tests advance by hand.
 */
#include "devserver/request_id.h"

#include "common/testing/fake_time.h"

#include <gtest/gtest.h>

using vl::HttpResponse;
using vl::devserver::CommandAnswers;
using vl::devserver::isValidRequestId;
using vl::devserver::requestIdFor;

namespace {

TEST(RequestId, ValidIdsAreShortPrintableAndFromASmallAlphabet) {
    struct Case {
        QByteArray id;
        bool valid;
    };
    // Each case pins a boundary of isValidRequestId: lengths 7, 8, 128 and 129, and characters
    // outside letters, digits and "._:-", including CR LF and a UTF-8 letter whose bytes are
    // outside ASCII.
    const Case cases[] = {
        {"w-0123456789abcdef0123456789abcdef", true},
        {"abcdefgh", true},                 // 8: shortest
        {QByteArray(128, 'x'), true},       // longest
        {"A.b_c:d-9", true},
        {"abcdefg", false},                 // 7
        {QByteArray(129, 'x'), false},
        {"", false},
        {"has space1", false},
        {"slash/inside", false},
        {"semi;colon1", false},
        {"newline\r\nX-Evil: 1", false},
        {"caf\xc3\xa9-latte", false},       // non-ASCII letter
        {"{0123456789}", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id.toStdString());
        EXPECT_EQ(isValidRequestId(c.id), c.valid);
    }
}

TEST(RequestId, KeepsAValidIdAndReplacesAnyOther) {
    auto fresh = [] { return QByteArray("fresh-id-1"); };
    EXPECT_EQ(requestIdFor("w-abcdef123456", fresh), "w-abcdef123456");
    EXPECT_EQ(requestIdFor("bad id", fresh), "fresh-id-1");
    // An empty id is shorter than 8 characters, so it is replaced too.
    EXPECT_EQ(requestIdFor({}, fresh), "fresh-id-1");
}

TEST(RequestId, FreshIdsAreValidAndDistinct) {
    const QByteArray a = vl::devserver::newRequestId();
    const QByteArray b = vl::devserver::newRequestId();
    EXPECT_TRUE(isValidRequestId(a));
    // Two fresh UUIDs are expected to differ, and a fresh id must pass the same rule as a
    // client's.
    EXPECT_NE(a, b);
}

HttpResponse answerNumber(int n) {
    return HttpResponse::json(200, QJsonObject{{"data", QJsonObject{{"n", n}}}});
}

TEST(CommandAnswers, KeyedBySenderAndIdAndOnlyForAValidIdFromASender) {
    const QByteArray key = CommandAnswers::keyOf("tok-1", "dk-1", "w-0123456789abcdef");
    EXPECT_FALSE(key.isEmpty());
    // The same inputs give the same key. Below, "tok-1d" with "k-1" joins to the same text as
    // "tok-1" with "dk-1"; only keyOf's length prefixes keep those keys apart.
    EXPECT_EQ(CommandAnswers::keyOf("tok-1", "dk-1", "w-0123456789abcdef"), key);
    // Another id, another token, another device, or the parts shifted between fields: another key.
    for (const QByteArray& other : {CommandAnswers::keyOf("tok-1", "dk-1", "w-0123456789abcdee"),
                                    CommandAnswers::keyOf("tok-2", "dk-1", "w-0123456789abcdef"),
                                    CommandAnswers::keyOf("tok-1", "dk-2", "w-0123456789abcdef"),
                                    CommandAnswers::keyOf("tok-1d", "k-1", "w-0123456789abcdef"),
                                    CommandAnswers::keyOf("", "dk-1", "w-0123456789abcdef")})
        EXPECT_NE(other, key);
    // Nothing is kept for an id the server made up or for a request without credentials.
    EXPECT_TRUE(CommandAnswers::keyOf("tok-1", "dk-1", "bad id").isEmpty());
    EXPECT_TRUE(CommandAnswers::keyOf("tok-1", "dk-1", "").isEmpty());
    EXPECT_TRUE(CommandAnswers::keyOf("", "", "w-0123456789abcdef").isEmpty());
    // One credential is enough: a token without a device key still gets a key.
    EXPECT_FALSE(CommandAnswers::keyOf("tok-1", "", "w-0123456789abcdef").isEmpty());
}

TEST(CommandAnswers, TheFirstAnswerIsGivenAgainForTheKeepingTime) {
    vl::testing::FakeClock clock;
    CommandAnswers answers(clock, 10, 60'000);
    const QByteArray key = CommandAnswers::keyOf("tok-1", "dk-1", "w-00000001");
    EXPECT_FALSE(answers.find(key));
    answers.keep(key, answerNumber(1));
    answers.keep(key, answerNumber(2));  // a later answer does not replace the first
    ASSERT_TRUE(answers.find(key));
    EXPECT_EQ(answers.find(key)->body, answerNumber(1).body);
    EXPECT_EQ(answers.find(key)->status, 200);
    EXPECT_FALSE(answers.find(CommandAnswers::keyOf("tok-2", "dk-1", "w-00000001")));
    // The empty key, which keyOf gives for refused ids, neither finds nor keeps anything, so the
    // size stays 1.
    EXPECT_FALSE(answers.find({}));
    answers.keep({}, answerNumber(3));
    EXPECT_EQ(answers.size(), 1);

    // At 59999 ms the answer is younger than 60000 and still found. One more millisecond makes its
    // age equal to the keeping time, which counts as expired, and that find also empties the
    // store.
    clock.advance(59'999);
    EXPECT_TRUE(answers.find(key));
    clock.advance(1);
    EXPECT_FALSE(answers.find(key));
    EXPECT_EQ(answers.size(), 0);
    // After it expired, the command may run again and its new answer is kept.
    answers.keep(key, answerNumber(4));
    EXPECT_EQ(answers.find(key)->body, answerNumber(4).body);
    answers.clear();
    EXPECT_FALSE(answers.find(key));
}

TEST(CommandAnswers, WhenFullTheOldestGoFirst) {
    vl::testing::FakeClock clock;
    // Capacity 3, with five keeps 10 ms apart, all well within the keeping time, so only eviction
    // removes entries: keeping 3 drops 0, and keeping 4 drops 1.
    CommandAnswers answers(clock, 3, 60'000);
    auto keyOf = [](int i) { return CommandAnswers::keyOf("tok", "dk", "w-id-" + QByteArray::number(1000 + i)); };
    for (int i = 0; i < 5; ++i) {
        answers.keep(keyOf(i), answerNumber(i));
        clock.advance(10);
    }
    EXPECT_EQ(answers.size(), 3);
    EXPECT_FALSE(answers.find(keyOf(0)));
    EXPECT_FALSE(answers.find(keyOf(1)));
    for (int i = 2; i < 5; ++i) {
        ASSERT_TRUE(answers.find(keyOf(i))) << i;
        EXPECT_EQ(answers.find(keyOf(i))->body, answerNumber(i).body);
    }
}

} // namespace
