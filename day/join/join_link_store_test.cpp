/*
 * Tests the join-link store against a real window storage, reading back through fresh stores so
 * that nothing passes on a copy held by the store itself. One test walks a link through its whole
 * life: patch with no link, open, enter, mark, end, endOnce, a new open, and clear. Others check
 * that the ending-by-me flag needs an entered session, and that each read re-checks the stored
 * value. They also check that an unknown stored role reads as a student, and that the router's
 * hooks write the same key the store reads.
 */
#include "day/join/join_link_store.h"

#include "app/frame/router.h"
#include "app/frame/window_storage.h"

#include <gtest/gtest.h>

namespace vl::day {
namespace {

// Every field is set, the optional channel name included, so comparing a JoinEntered after a round
// trip through the stored text covers all of them.
JoinTarget target() {
    JoinTarget t;
    t.role = JoinRole::Assistant;
    t.title = QStringLiteral("Ôn tập");
    t.subjectName = QStringLiteral("Tiếng Anh");
    t.className = QStringLiteral("3A");
    t.schoolName = QStringLiteral("Trường Demo");
    t.channelName = QStringLiteral("Kênh Sao");
    t.startsAt = QStringLiteral("2026-09-28T12:00:00Z");
    t.endsAt = QStringLiteral("2026-09-28T12:40:00Z");
    t.opensAt = QStringLiteral("2026-09-28T11:45:00Z");
    return t;
}

// The raw key lets the tests look at storage directly: the stored value's type, whether the key
// exists, and values written without going through the store.
const QString kKey = QString::fromLatin1(kJoinLinkKey);

// The order of calls matters here: patch comes before open to show that patch never creates a
// link, and markEndingByMe comes before end because end reads the flag into `ended.byMe`.
TEST(JoinLinkStore, OperationsFollowTheLinkThroughItsLife) {
    frame::WindowStorage storage;
    JoinLinkStore store(storage);
    EXPECT_FALSE(store.link());
    store.patch([](JoinLink& l) { l.appTried = true; });
    EXPECT_FALSE(store.link()) << "patch without a link does nothing";

    store.open(QStringLiteral("t-token-0123456789"));
    ASSERT_TRUE(store.link());
    EXPECT_EQ(store.link()->token, QStringLiteral("t-token-0123456789"));
    EXPECT_FALSE(store.link()->appTried);
    // The value is stored as a QString, not a QVariantMap.
    EXPECT_EQ(storage.value(kKey).typeId(), QMetaType::QString) << "kept as a text in the window's memory";

    const JoinEntered entered{QStringLiteral("ses-1"), QStringLiteral("subj-1"), target()};
    store.enter(entered);
    JoinLink link = *store.link();
    EXPECT_FALSE(link.token);
    // After open, appTried was false; after enter it is true, so enter sets it as well as dropping
    // the token.
    EXPECT_TRUE(link.appTried);
    EXPECT_EQ(link.entered, entered);
    EXPECT_TRUE(store.isLinkSession(QStringLiteral("ses-1")));
    EXPECT_FALSE(store.isLinkSession(QStringLiteral("ses-2")));

    store.markEndingByMe(true);
    // end turns the pending flag into `ended.byMe` and resets `endingByMe` to false.
    store.end(JoinSignedOutReason::SessionEnded, QStringLiteral("2026-09-28T12:41:00Z"));
    link = *store.link();
    EXPECT_EQ(link.entered, entered) << "the end screen still names the session";
    ASSERT_TRUE(link.ended);
    EXPECT_TRUE(link.ended->byMe);
    EXPECT_FALSE(link.endingByMe);

    // A different reason with an empty time changes nothing: reason and byMe both stay from the
    // first end.
    store.endOnce(JoinSignedOutReason::SessionCancelled, {});
    EXPECT_EQ(store.link()->ended->reason, JoinSignedOutReason::SessionEnded) << "a stored end stays";
    EXPECT_TRUE(store.link()->ended->byMe);

    store.open(QStringLiteral("a-another-token-xyz"));
    // The expected value is a link that holds only the new token, with every other field at its
    // start.
    EXPECT_EQ(*store.link(), (JoinLink{QStringLiteral("a-another-token-xyz"), false, std::nullopt, false, std::nullopt}))
        << "a new link replaces everything";
    store.clear();
    // clear removes the key itself rather than writing an empty link.
    EXPECT_FALSE(storage.contains(kKey));
}

// With only a token open and nothing entered, the flag is not set.
TEST(JoinLinkStore, MarkEndingByMeNeedsAnEnteredSession) {
    frame::WindowStorage storage;
    JoinLinkStore store(storage);
    store.open(QStringLiteral("t-token-0123456789"));
    store.markEndingByMe(true);
    EXPECT_FALSE(store.link()->endingByMe);
}

// Each case writes a raw QVariant into fresh storage and reads it through a new store, so the
// check happens on read, not on write.
TEST(JoinLinkStore, StoredCopyIsCheckedOnEveryRead) {
    // The end's time is left empty here, and the round trip still keeps `ended`, so an empty time
    // is accepted.
    const QString good = joinLinkToText(JoinLink{std::nullopt, true,
                                                 JoinEntered{QStringLiteral("s"), QStringLiteral("j"), target()}, false,
                                                 JoinEnded{JoinSignedOutReason::SessionCancelled, {}, false}});
    struct Case {
        const char* name;
        QVariant stored;
        bool link, entered, ended;
    };
    // When the text is not an object JSON, or the stored value is not a text, there is no link at
    // all. A bad part drops only that part: a target whose subject name is missing or is a number
    // drops `entered`. An end whose reason is not the exact upper-case wire name drops `ended`.
    const Case cases[] = {
        {"round trip", good, true, true, true},
        {"not JSON", QStringLiteral("{token: "), false, false, false},
        {"JSON but not an object", QStringLiteral("[1,2]"), false, false, false},
        {"not a text", QVariantMap{{"token", "t-token-0123456789"}}, false, false, false},
        {"target without subject name",
         QStringLiteral(R"({"token":null,"entered":{"sessionId":"s","subjectId":"j","target":{"className":"3A"}},"ended":null})"),
         true, false, false},
        {"subject name not a text",
         QStringLiteral(R"({"entered":{"sessionId":"s","target":{"subjectName":7}}})"), true, false, false},
        {"unknown end reason",
         QStringLiteral(R"({"ended":{"reason":"EXPIRED","at":"","byMe":true}})"), true, false, false},
        {"lower-case end reason is not a reason",
         QStringLiteral(R"({"ended":{"reason":"session_ended"}})"), true, false, false},
    };
    for (const Case& c : cases) {
        frame::WindowStorage storage;
        storage.setValue(kKey, c.stored);
        const std::optional<JoinLink> link = JoinLinkStore(storage).link();
        EXPECT_EQ(link.has_value(), c.link) << c.name;
        EXPECT_EQ(link && link->entered.has_value(), c.entered) << c.name;
        EXPECT_EQ(link && link->ended.has_value(), c.ended) << c.name;
    }
}

// The role "OWNER" is not a wire name and reads as Student. An empty channel name reads as no
// channel.
TEST(JoinLinkStore, UnknownStoredRoleReadsAsStudent) {
    frame::WindowStorage storage;
    storage.setValue(kKey, QStringLiteral(R"({"entered":{"sessionId":"s","target":{"subjectName":"Toán","role":"OWNER","channelName":""}}})"));
    const JoinLink link = *JoinLinkStore(storage).link();
    ASSERT_TRUE(link.entered);
    EXPECT_EQ(link.entered->target.role, JoinRole::Student);
    EXPECT_FALSE(link.entered->target.channelName) << "an empty channel name is none";
}

// The hooks are built over the storage alone and are checked by reading through new stores.
TEST(JoinLinkStore, RouterHooksWriteTheStore) {
    frame::WindowStorage storage;
    const frame::JoinLinkHooks hooks = JoinLinkStore::routerHooks(storage);
    hooks.open(QStringLiteral("t-token-0123456789"));
    EXPECT_EQ(JoinLinkStore(storage).link()->token, QStringLiteral("t-token-0123456789"));
    // storeEnd accepts the lower-case "session_cancelled", unlike the stored text. It sets the end
    // and leaves no token.
    hooks.storeEnd(QStringLiteral("session_cancelled"));
    ASSERT_TRUE(JoinLinkStore(storage).link()->ended);
    EXPECT_EQ(JoinLinkStore(storage).link()->ended->reason, JoinSignedOutReason::SessionCancelled);
    EXPECT_FALSE(JoinLinkStore(storage).link()->token);
    // An unrecognised reason leaves the stored end as it was.
    hooks.storeEnd(QStringLiteral("PASSWORD_CHANGED"));
    EXPECT_EQ(JoinLinkStore(storage).link()->ended->reason, JoinSignedOutReason::SessionCancelled)
        << "another reason is not a link session's end";
    hooks.clear();
    EXPECT_FALSE(JoinLinkStore(storage).link());
}

} // namespace
} // namespace vl::day
