/*
 * Feeds SessionGuard answers in a chosen order, each with its own issue number, and checks every
 * answer after review against the text it should have. The cases cover mic-policy ordering by
 * version, per-field ordering by issue for versionless fields, which objects get reviewed,
 * nesting, registration, clearing, and one answer holding a session twice.
 */
#include "app/api/cache/session_guard.h"

#include "app/api/cache/test_json.h"

#include <gtest/gtest.h>

namespace vl::api::cache {
namespace {

using testing::J;
using testing::text;

// Answers are reviewed in arrival order, each with its issue number; `expected` is the answer as
// the guard lets it through.
struct Arrival {
    // Passed to review as it is; arrivals may list issues out of order, and that is what the guard
    // must handle.
    quint64 issue;
    const char* answer;
    const char* expected;  // null: unchanged
};

void run(SessionGuard& guard, const std::vector<Arrival>& arrivals) {
    for (const Arrival& a : arrivals) {
        QJsonObject data = J(a.answer);
        guard.review(a.issue, data);
        // QJsonObject keeps its keys sorted, so the compact texts compare equal whatever the key
        // order in the literals; a null expectation means the answer must pass unchanged.
        EXPECT_EQ(text(data), text(J(a.expected ? a.expected : a.answer))) << "issue " << a.issue;
    }
}

// Wraps the fields into a ClassSession with id s-1 under classSession; the fields must not be
// empty, or the trailing comma makes the literal fail to parse.
#define SESSION(fields) R"({"classSession": {"__typename": "ClassSession", "id": "s-1", )" fields "}}"

TEST(SessionGuard, Table) {
    struct Case {
        const char* name;
        std::vector<Arrival> arrivals;
    };
    // In the versions-not-issue-numbers case, issue 1 with version 6 is accepted over issue 2's
    // version 5, and issue 3 is then reverted to version 6. In the per-field case, issue 3 lacks
    // roomLocked and hostLostAt, so issue 2 sets both and issue 1 is rolled back on both. In the
    // small-answer case, issue 3 likewise leaves roomLocked's record alone, so issue 2 is
    // accepted.
    const Case cases[] = {
        {"an older mic policy version never wins",
         {{2, SESSION(R"("micPolicy": "OPEN", "micPolicyVersion": 5)"), nullptr},
          {1, SESSION(R"("micPolicy": "MUTED", "micPolicyVersion": 3)"),
           SESSION(R"("micPolicy": "OPEN", "micPolicyVersion": 5)")}}},
        {"versions, not issue numbers, order the mic policy",
         {{2, SESSION(R"("micPolicy": "OPEN", "micPolicyVersion": 5)"), nullptr},
          {1, SESSION(R"("micPolicy": "ASK", "micPolicyVersion": 6)"), nullptr},
          {3, SESSION(R"("micPolicy": "OPEN", "micPolicyVersion": 5)"),
           SESSION(R"("micPolicy": "ASK", "micPolicyVersion": 6)")}}},
        {"an equal version stands",
         {{2, SESSION(R"("micPolicy": "OPEN", "micPolicyVersion": 5)"), nullptr},
          {1, SESSION(R"("micPolicy": "OPEN", "micPolicyVersion": 5)"), nullptr}}},
        {"an old policy is dropped when the newest policy is unknown",
         {{2, SESSION(R"("micPolicyVersion": 5)"), nullptr},
          {1, SESSION(R"("micPolicy": "MUTED", "micPolicyVersion": 3)"), SESSION(R"("micPolicyVersion": 5)")}}},
        {"an older roomLocked arriving later keeps the newer value",
         {{2, SESSION(R"("roomLocked": true)"), nullptr},
          {1, SESSION(R"("roomLocked": false)"), SESSION(R"("roomLocked": true)")}}},
        {"a newer answer replaces the value",
         {{1, SESSION(R"("roomLocked": true)"), nullptr}, {2, SESSION(R"("roomLocked": false)"), nullptr}}},
        {"each field keeps its own issue number",
         {{3, SESSION(R"("micPolicyVersion": 1)"), nullptr},  // a small answer without roomLocked
          {2, SESSION(R"("roomLocked": true, "hostLostAt": null)"), nullptr},
          {1, SESSION(R"("roomLocked": false, "hostLostAt": "2026-09-21T08:00:00Z")"),
           SESSION(R"("roomLocked": true, "hostLostAt": null)")}}},
        {"a small answer without the field does not make a later full answer look old",
         {{1, SESSION(R"("roomLocked": false)"), nullptr},
          {3, SESSION(R"("micPolicyVersion": 1)"), nullptr},
          {2, SESSION(R"("roomLocked": true)"), nullptr},
          {1, SESSION(R"("roomLocked": false)"), SESSION(R"("roomLocked": true)")}}},
        {"controller is guarded whole",
         {{2, SESSION(R"("controller": {"role": "ASSISTANT", "since": "b"})"), nullptr},
          {1, SESSION(R"("controller": null)"), SESSION(R"("controller": {"role": "ASSISTANT", "since": "b"})")}}},
        {"fields it does not guard pass",
         {{2, SESSION(R"("chatEnabled": true)"), nullptr}, {1, SESSION(R"("chatEnabled": false)"), nullptr}}},
        {"other sessions are their own",
         {{2, SESSION(R"("roomLocked": true)"), nullptr},
          {1, R"({"classSession": {"__typename": "ClassSession", "id": "s-2", "roomLocked": false}})", nullptr}}},
        {"only ClassSession objects with a text id",
         {{2, SESSION(R"("roomLocked": true)"), nullptr},
          {1, R"({"classSession": {"__typename": "Board", "id": "s-1", "roomLocked": false}})", nullptr},
          {1, R"({"classSession": {"__typename": "ClassSession", "id": 1, "roomLocked": false}})", nullptr},
          {1, R"({"classSession": {"id": "s-1", "roomLocked": false}})", nullptr}}},
        {"at any depth",
         {{2, SESSION(R"("roomLocked": true, "micPolicy": "OPEN", "micPolicyVersion": 5)"), nullptr},
          {1, R"({"myDay": {"lessons": [{"x": 1}, {"entry": {"session": {"__typename": "ClassSession", "id": "s-1",
                "roomLocked": false, "micPolicy": "MUTED", "micPolicyVersion": 4}}}]}})",
           R"({"myDay": {"lessons": [{"x": 1}, {"entry": {"session": {"__typename": "ClassSession", "id": "s-1",
                "roomLocked": true, "micPolicy": "OPEN", "micPolicyVersion": 5}}}]}})"}}},
    };
    // A fresh guard per case keeps remembered sessions from carrying over between cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SessionGuard guard;
        run(guard, c.arrivals);
    }
}

TEST(SessionGuard, RegisteredExtraFields) {
    SessionGuard guard;
    guard.registerVolatileField("focusOn");
    guard.registerVolatileField("micPolicy");  // versioned: not taken
    // Extra names are appended after the three defaults, in registration order.
    EXPECT_EQ(guard.volatileFields(), QStringList({"roomLocked", "controller", "hostLostAt", "focusOn"}));
    // focusOn is then guarded by issue like the defaults: issue 1's false is rolled back to issue
    // 2's true.
    run(guard, {{2, SESSION(R"("focusOn": true)"), nullptr},
                {1, SESSION(R"("focusOn": false)"), SESSION(R"("focusOn": true)")}});
}

TEST(SessionGuard, ClearForgetsEverything) {
    SessionGuard guard;
    run(guard, {{5, SESSION(R"("roomLocked": true, "micPolicy": "OPEN", "micPolicyVersion": 9)"), nullptr}});
    // Reviewing one answer is enough to create the session entry.
    EXPECT_FALSE(guard.empty());
    guard.clear();
    EXPECT_TRUE(guard.empty());
    // After clear, issue 1 with version 1 passes unchanged, although issue 5 with version 9 was
    // seen before.
    run(guard, {{1, SESSION(R"("roomLocked": false, "micPolicy": "MUTED", "micPolicyVersion": 1)"), nullptr}});
}

TEST(SessionGuard, OneAnswerHoldingTheSessionTwice) {
    SessionGuard guard;
    // Both copies of s-1 are rolled back. The first rewrite does not update the record, so the
    // copy inside the array still meets issue 2's value, and the array element is written back.
    run(guard, {{2, SESSION(R"("roomLocked": true)"), nullptr},
                {1, R"({"a": {"__typename": "ClassSession", "id": "s-1", "roomLocked": false},
                        "b": [{"__typename": "ClassSession", "id": "s-1", "roomLocked": false}]})",
                 R"({"a": {"__typename": "ClassSession", "id": "s-1", "roomLocked": true},
                        "b": [{"__typename": "ClassSession", "id": "s-1", "roomLocked": true}]})"}});
}

} // namespace
} // namespace vl::api::cache
