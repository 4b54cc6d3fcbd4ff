/*
 * Tests which frames parseServerFrame rejects and why, its byte limit, its reading of session_id
 * and version, and the exact client frames. Each case compares only the problem reported, and
 * std::nullopt means the frame was accepted.
 */
#include "rt/rt_message.h"

#include "common/testing/qt_printers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace vl::rt {
namespace {

// The default limit of 1024 bytes is far above every case text, so only the size test can hit it.
std::optional<FrameProblem> problemOf(const QString& text, qsizetype max = 1024) {
    const ParsedFrame parsed = parseServerFrame(text, max);
    if (const auto* r = std::get_if<FrameRejection>(&parsed)) return r->problem;
    return std::nullopt;
}

TEST(RtMessage, RejectsWhatIsNotAKnownWellFormedMessage) {
    struct Case {
        QString text;
        std::optional<FrameProblem> problem;
    };
    // The unknown type with a numeric session_id is rejected even though the type has no table
    // entry; the same type passes with a text session_id or none at all.
    const Case cases[] = {
        {"not json", FrameProblem::NotJson},
        {"[1,2]", FrameProblem::NotObject},
        {R"({"session_id":"s1"})", FrameProblem::NoType},
        {R"({"type":7})", FrameProblem::NoType},
        {R"({"type":""})", FrameProblem::NoType},
        {R"({"type":"weather.changed","session_id":7})", FrameProblem::MissingField},
        {R"({"type":"roster.changed"})", FrameProblem::MissingField},
        {R"({"type":"roster.changed","session_id":12})", FrameProblem::MissingField},
        {R"({"type":"roster.changed","session_id":null})", FrameProblem::MissingField},
        {R"({"type":"admitted","session_id":"s1"})", FrameProblem::MissingField},
        {R"({"type":"reaction","session_id":"s1","from_account_id":"a"})", FrameProblem::MissingField},
        {R"({"type":"screenshare.changed","session_id":"s1","share_id":"x","sharer_account_id":"a"})",
         FrameProblem::MissingField},
        {R"({"type":"bus.status","ok":"yes"})", FrameProblem::MissingField},
        {R"({"type":"error"})", FrameProblem::MissingField},
        // Accepted:
        {R"({"type":"roster.changed","session_id":"s1"})", std::nullopt},
        {R"({"type":"session.revoked"})", std::nullopt},
        {R"({"type":"pong"})", std::nullopt},
        {R"({"type":"bus.status","ok":false})", std::nullopt},
        {R"({"type":"speak.invited","session_id":"s1","turn_id":"t"})", std::nullopt},
        {R"({"type":"group.speaking.changed","session_id":"s1"})", std::nullopt},
        // A type this client does not know yet, with or without a session.
        {R"({"type":"weather.changed","session_id":"s1"})", std::nullopt},
        {R"({"type":"weather.changed"})", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(problemOf(c.text), c.problem) << c.text.toStdString();
}

TEST(RtMessage, CapsFrameSizeInUtf8Bytes) {
    // 30 two-byte characters: 60 bytes of UTF-8 in a 30-character QString.
    const QString text = QStringLiteral(R"({"type":"pong","x":")") + QString(30, QChar(0x00E9)) + QStringLiteral("\"}");
    // The prefix is 20 bytes, the 30 accented characters are 60 and the closing quote and brace 2,
    // so 82 bytes in 52 characters. The frame therefore exceeds 70 even though its character count
    // does not.
    EXPECT_EQ(problemOf(text, 70), FrameProblem::TooLarge);
    EXPECT_EQ(problemOf(text, 200), std::nullopt);
}

TEST(RtMessage, ReadsSessionAndNumericVersion) {
    const auto parsed = parseServerFrame(R"({"type":"roster.changed","session_id":"s9","version":12})", 1024);
    const RtMessage& m = std::get<RtMessage>(parsed);
    EXPECT_EQ(m.type, "roster.changed");
    EXPECT_EQ(m.sessionId, "s9");
    EXPECT_EQ(m.version, 12.0);
    EXPECT_TRUE(m.hasSession());

    // A version sent as text is accepted but leaves version empty instead of being converted.
    const RtMessage textVersion =
        std::get<RtMessage>(parseServerFrame(R"({"type":"roster.changed","session_id":"s9","version":"12"})", 1024));
    EXPECT_FALSE(textVersion.version.has_value());
    const RtMessage none = std::get<RtMessage>(parseServerFrame(R"({"type":"session.revoked"})", 1024));
    EXPECT_FALSE(none.hasSession());
}

TEST(RtMessage, ClientFrames) {
    const QJsonObject watch = QJsonDocument::fromJson(watchFrame("s1")).object();
    EXPECT_EQ(watch.value("type").toString(), "watch");
    EXPECT_EQ(watch.value("session_id").toString(), "s1");
    EXPECT_EQ(watch.value("caps").toArray(), QJsonArray{"chat.message"});
    EXPECT_EQ(QJsonDocument::fromJson(unwatchFrame("s1")).object(),
              (QJsonObject{{"type", "unwatch"}, {"session_id", "s1"}}));
    // Compact JSON makes these byte-for-byte comparisons possible, with no spaces or line breaks.
    EXPECT_EQ(pingFrame(), R"({"type":"ping"})");
    EXPECT_EQ(byeFrame(), R"({"type":"bye"})");
}

} // namespace
} // namespace vl::rt
