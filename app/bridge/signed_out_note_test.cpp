/*
 * Checks the note's text form and table-tests readSignedOutNote on age boundaries and malformed
 * text, with kNow as a fixed clock.
 */
#include "app/bridge/signed_out_note.h"

#include "common/testing/qt_printers.h"

#include <gtest/gtest.h>

namespace vl::bridge {
namespace {

constexpr qint64 kNow = 1'790'000'000'000;

TEST(SignedOutNote, TextIsReasonBarAndTime) {
    EXPECT_EQ(signedOutNoteText("LOCKED", kNow), "LOCKED|1790000000000");
}

TEST(SignedOutNote, ReadChecksFormAndAge) {
    // written is kNow as text, so each row's age is c.now - kNow.
    const QString written = QString::number(kNow);
    struct Case {
        const char* name;
        QString text;
        qint64 now;
        std::optional<QString> reason;
        bool discard;
    };
    // The 599'999 and 600'000 rows pin the boundary: an age under SIGNED_OUT_TTL_MS keeps the
    // reason, and an equal or greater age discards it. The minimum qint64 time parses but is far
    // in the past, and "A|B|" shows that the reason may contain bars.
    const Case cases[] = {
        {"just written", "LOCKED|" + written, kNow, "LOCKED", false},
        {"9 minutes 59 seconds old", "LOCKED|" + written, kNow + 599'000, "LOCKED", false},
        {"one millisecond before 10 minutes", "LOCKED|" + written, kNow + 599'999, "LOCKED", false},
        {"exactly 10 minutes old", "LOCKED|" + written, kNow + 600'000, std::nullopt, true},
        {"older", "LOCKED|" + written, kNow + 3'600'000, std::nullopt, true},
        {"no bar", "LOCKED", kNow, std::nullopt, true},
        {"no reason", "|" + written, kNow, std::nullopt, true},
        {"no time", "LOCKED|", kNow, std::nullopt, true},
        {"time not a number", "LOCKED|abc", kNow, std::nullopt, true},
        {"time with a fraction", "LOCKED|" + written + ".5", kNow, std::nullopt, true},
        {"time with spaces", "LOCKED| " + written, kNow, std::nullopt, true},
        {"lowest time does not overflow", "LOCKED|-9223372036854775808", kNow, std::nullopt, true},
        {"the last bar separates the time", "A|B|" + written, kNow, "A|B", false},
    };
    // SCOPED_TRACE tags each failure with its case name, since all rows share one loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SignedOutNoteRead read = readSignedOutNote(c.text, c.now);
        EXPECT_EQ(read.reason, c.reason);
        EXPECT_EQ(read.discard, c.discard);
    }
}

} // namespace
} // namespace vl::bridge
