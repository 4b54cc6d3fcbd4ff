#pragma once
// Which addresses open_link hands to the system browser.
#include <QString>

namespace vl::shell {

inline constexpr int kLinkMaxBytes = 2048;

QString invalidLinkText();  // "đường dẫn không hợp lệ"

// White space or a control character in any form: C0, DEL, C1, the space, no-break spaces,
// every Unicode space separator and the line and paragraph separators.
bool isLinkForbiddenCodePoint(char32_t cp);

// An http(s) address (scheme in any case) of at most 2048 UTF-8 bytes with no white space or
// control character anywhere.
bool isAcceptableLink(const QString& url);

} // namespace vl::shell
