/*
 * Table test of planSessionRead. Each case gives the read's input and the plan it expects, and the
 * case name labels any failure.
 */
#include "app/frame/session_read.h"

#include "common/testing/qt_printers.h"

#include <gtest/gtest.h>

using namespace vl::frame;

TEST(SessionRead, SignedOutReasonAndToken) {
    struct Case {
        const char* name;
        SessionReadInput input;
        SessionReadPlan plan;
    };
    const QString reset = QStringLiteral("PASSWORD_RESET");
    const QString expired = QStringLiteral("EXPIRED");
    // Inputs read as: viewer, server reason, token stored, store has a reason. Plans read as:
    // reason to store, delete token. The store-has-reason cases show that the reason is dropped
    // while a stored token is still deleted.
    const Case cases[] = {
        {"viewer: nothing", {true, reset, true, false}, {std::nullopt, false}},
        {"server reason, token", {false, reset, true, false}, {reset, true}},
        {"server reason, no token", {false, reset, false, false}, {reset, false}},
        {"no reason, token: expired", {false, std::nullopt, true, false}, {expired, true}},
        {"no reason, no token: no banner", {false, std::nullopt, false, false}, {std::nullopt, false}},
        {"store already has a reason", {false, reset, true, true}, {std::nullopt, true}},
        {"store has a reason, no token", {false, std::nullopt, false, true}, {std::nullopt, false}},
        {"empty reason counts as none", {false, QString(), true, false}, {expired, true}},
    };
    for (const auto& c : cases) EXPECT_EQ(planSessionRead(c.input), c.plan) << c.name;
}
