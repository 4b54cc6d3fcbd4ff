/*
 * Tests isAcceptableLink from tables. One test covers scheme and length cases; the other places
 * each forbidden white-space or control code point inside, at the end and at the start of an
 * address.
 */
#include "shell/commands/link_rules.h"

#include "common/testing/qt_printers.h"

#include <gtest/gtest.h>

namespace {

QString sized(const QString& start, int bytes) { return start + QString(bytes - start.toUtf8().size(), QLatin1Char('a')); }

// The last row starts with a 3-byte "ệ", giving 23 bytes, so 2026 letters make 2049 bytes in only
// 2047 characters; the limit is in bytes, not characters.
TEST(LinkRules, AcceptsHttpAndHttpsOnly) {
    const struct {
        const char* what;
        QString url;
        bool accepted;
    } rows[] = {
        {"https", QStringLiteral("https://truong.edu.vn/lop?id=1#a"), true},
        {"http", QStringLiteral("http://example.com"), true},
        {"upper-case scheme", QStringLiteral("HTTPS://EXAMPLE.COM/Path"), true},
        {"mixed-case scheme", QStringLiteral("hTtP://example.com"), true},
        {"non-ASCII path", QStringLiteral("https://vi.wikipedia.org/wiki/Việt_Nam"), true},
        {"mail link", QStringLiteral("mailto:co.lan@truong.edu.vn"), false},
        {"file link", QStringLiteral("file:///etc/passwd"), false},
        {"script", QStringLiteral("javascript:alert(1)"), false},
        {"other scheme", QStringLiteral("ftp://example.com"), false},
        {"one slash", QStringLiteral("https:/example.com"), false},
        {"scheme only in the middle", QStringLiteral("xhttps://example.com"), false},
        {"empty", QString(), false},
        {"exactly 2048 bytes", sized(QStringLiteral("https://example.com/"), 2048), true},
        {"2049 bytes", sized(QStringLiteral("https://example.com/"), 2049), false},
        {"2049 bytes in fewer characters", sized(QStringLiteral("https://example.com/ệ"), 2049), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(vl::shell::isAcceptableLink(row.url), row.accepted);
    }
}

TEST(LinkRules, RefusesWhiteSpaceAndControlsAnywhere) {
    const char32_t forbidden[] = {
        0x20,   0x09,   0x0A,   0x0D,   0x0B,   0x0C,   0x00,   0x1B,   0x7F,   0x80,   0x85,   0x9F,
        0xA0,   0x1680, 0x2000, 0x2003, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000,
    };
    for (char32_t cp : forbidden) {
        SCOPED_TRACE(QString::number(uint(cp), 16).toStdString());
        // Built from the code point so that NUL and the C1 controls can be put into the address.
        const QString c = QString::fromUcs4(&cp, 1);
        EXPECT_FALSE(vl::shell::isAcceptableLink(QStringLiteral("https://example.com/a") + c + QStringLiteral("b")));
        EXPECT_FALSE(vl::shell::isAcceptableLink(QStringLiteral("https://example.com/") + c));  // trailing
        // A leading character also breaks the scheme prefix, so this case is refused for either
        // reason.
        EXPECT_FALSE(vl::shell::isAcceptableLink(c + QStringLiteral("https://example.com/")));  // leading
    }
    // Visible non-ASCII and zero-width joiners are not white space.
    EXPECT_TRUE(vl::shell::isAcceptableLink(QStringLiteral("https://example.com/") + QChar(0x200D) + QStringLiteral("ả")));
}

} // namespace
