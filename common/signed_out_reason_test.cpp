/*
 * Checks raw reason mapping case by case, and checks that each known reason, in upper or lower
 * case, maps to itself.
 */
#include "common/signed_out_reason.h"

#include "common/testing/qt_printers.h"

#include <gtest/gtest.h>

namespace vl {
namespace {

TEST(SignedOutReason, MapsRawReasonTexts) {
    struct Case {
        const char* raw;
        std::optional<QString> mapped;
        QString loss;
    };
    // LOGOUT in any case is the only input with no mapped reason, and sessionLossReason turns it
    // into EXPIRED. Unknown names and the empty string map to EXPIRED directly.
    const Case cases[] = {
        {"PASSWORD_RESET", QString("PASSWORD_RESET"), "PASSWORD_RESET"},
        {"password_reset", QString("PASSWORD_RESET"), "PASSWORD_RESET"},
        {"Session_Ended", QString("SESSION_ENDED"), "SESSION_ENDED"},
        {"link_switch", QString("LINK_SWITCH"), "LINK_SWITCH"},
        {"EXPIRED", QString("EXPIRED"), "EXPIRED"},
        {"LOGOUT", std::nullopt, "EXPIRED"},
        {"logout", std::nullopt, "EXPIRED"},
        {"SESSION_EXPIRED", QString("EXPIRED"), "EXPIRED"},
        {"UNAUTHENTICATED", QString("EXPIRED"), "EXPIRED"},
        {"SOMETHING_NEW", QString("EXPIRED"), "EXPIRED"},
        {"", QString("EXPIRED"), "EXPIRED"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(mapSignedOutReason(QString::fromUtf8(c.raw)), c.mapped);
        EXPECT_EQ(sessionLossReason(QString::fromUtf8(c.raw)), c.loss);
    }
}

TEST(SignedOutReason, EveryKnownReasonMapsToItself) {
    // Pins the list at eight entries, so adding or removing a reason also requires changing this
    // count.
    EXPECT_EQ(signedOutReasons().size(), 8);
    for (const QString& reason : signedOutReasons()) {
        EXPECT_EQ(mapSignedOutReason(reason), reason);
        EXPECT_EQ(mapSignedOutReason(reason.toLower()), reason);
    }
}

} // namespace
} // namespace vl
