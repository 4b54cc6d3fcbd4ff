/*
 * Checks that close texts and notice reasons give the right raw reason, and what the shared
 * mapping makes of it. In these cases PASSWORD_RESET, LOCKED and SESSION_ENDED pass through, and
 * every other reason maps to EXPIRED.
 */
#include "rt/revoked_reason.h"

#include "common/signed_out_reason.h"
#include "common/testing/qt_printers.h"

#include <gtest/gtest.h>

namespace vl::rt {
namespace {

TEST(RevokedReason, FromCloseTextAndMappedForSessionLoss) {
    struct Case {
        QString closeText;
        QString reason;
        QString loss;
    };
    const Case cases[] = {
        {"SESSION_REVOKED:password_reset", "PASSWORD_RESET", "PASSWORD_RESET"},
        {"SESSION_REVOKED:locked", "LOCKED", "LOCKED"},
        {"SESSION_REVOKED:session_ended", "SESSION_ENDED", "SESSION_ENDED"},
        {"SESSION_REVOKED:logout", "LOGOUT", "EXPIRED"},
        {"SESSION_REVOKED:something_new", "SOMETHING_NEW", "EXPIRED"},
        {"SESSION_REVOKED:", "SESSION_REVOKED", "EXPIRED"},
        {"SESSION_EXPIRED", "SESSION_EXPIRED", "EXPIRED"},
        {"SESSION_EXPIRED:extra", "SESSION_EXPIRED", "EXPIRED"},
        {"UNAUTHENTICATED", "UNAUTHENTICATED", "EXPIRED"},
        {"", "UNAUTHENTICATED", "EXPIRED"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.closeText.toStdString());
        const QString reason = revokedReasonFromClose(c.closeText);
        EXPECT_EQ(reason, c.reason);
        EXPECT_EQ(vl::sessionLossReason(reason), c.loss);
    }
}

TEST(RevokedReason, NoticeReasonAndMapping) {
    // Notices are upper-cased just like close texts.
    EXPECT_EQ(revokedReasonFromNotice("password_reset"), "PASSWORD_RESET");
    EXPECT_EQ(revokedReasonFromNotice(""), "UNAUTHENTICATED");
    EXPECT_EQ(vl::sessionLossReason(revokedReasonFromNotice("locked")), "LOCKED");
    EXPECT_EQ(vl::sessionLossReason(revokedReasonFromNotice("")), "EXPIRED");
}

} // namespace
} // namespace vl::rt
