/*
 * Checks the frame parser against a table of texts. It covers well-formed net and level frames and
 * clamped out-of-range values. It also covers frames that must give nothing: a missing or string
 * loss, a missing or empty identity, an unknown type, a JSON array, non-JSON and empty text.
 */
#include "room/media/engine/media_sim_message.h"

#include "common/testing/qt_printers.h"

#include <gtest/gtest.h>

namespace vl::room {
namespace {

TEST(MediaSimMessage, ReadsNetAndLevelFrames) {
    struct Case {
        const char* text;
        std::optional<MediaSimMessage> expected;
    };
    const Case cases[] = {
        {R"({"type":"net","identity":"an","loss":0.2,"jitterMs":30,"rttMs":120})",
         MediaSimNet{"an", NetConditions{0.2, 30, 120}}},
        {R"({"type":"net","identity":"an","loss":0})", MediaSimNet{"an", NetConditions{0, 0, 0}}},
        // Out of range values are clamped.
        {R"({"type":"net","identity":"an","loss":1.5,"jitterMs":-4,"rttMs":1e9})",
         MediaSimNet{"an", NetConditions{1, 0, 60'000}}},
        {R"({"type":"level","identity":"binh","level":0.35})", MediaSimLevel{"binh", 0.35}},
        {R"({"type":"level","identity":"binh","level":7})", MediaSimLevel{"binh", 1}},
        // Unusable frames.
        {R"({"type":"net","identity":"an"})", std::nullopt},
        {R"({"type":"net","identity":"an","loss":"0.2"})", std::nullopt},
        {R"({"type":"level","level":0.3})", std::nullopt},
        {R"({"type":"level","identity":"","level":0.3})", std::nullopt},
        {R"({"type":"hello","identity":"an"})", std::nullopt},
        {R"([1,2])", std::nullopt},
        {"not json", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<MediaSimMessage> got = parseMediaSimMessage(QString::fromUtf8(c.text));
        // Presence is checked first, so the comparison below never dereferences an empty expected
        // value.
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (got) {
            // The variants use their defaulted equality, so the alternative, the identity and
            // every field must match exactly.
            EXPECT_TRUE(*got == *c.expected);
        }
    }
}

} // namespace
} // namespace vl::room
