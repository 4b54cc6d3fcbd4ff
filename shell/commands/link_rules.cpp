/*
 * Decides which addresses open_link may pass on. isAcceptableLink checks the UTF-8 size, then the
 * http or https prefix, then every code point through isLinkForbiddenCodePoint.
 */
#include "shell/commands/link_rules.h"

#include <QChar>

namespace vl::shell {

QString invalidLinkText() { return QStringLiteral("đường dẫn không hợp lệ"); }

bool isLinkForbiddenCodePoint(char32_t cp) {
    // Tab, newline, carriage return and NEL (0x85) are all refused here, before any Unicode
    // lookup.
    if (cp <= 0x20 || (cp >= 0x7F && cp <= 0x9F)) return true;  // C0, space, DEL, C1
    switch (cp) {
    case 0x00A0:  // no-break space
    case 0x1680:
    case 0x2028:  // line separator
    case 0x2029:  // paragraph separator
    case 0x202F:
    case 0x205F:
    case 0x3000:
        return true;
    default: break;
    }
    if (cp >= 0x2000 && cp <= 0x200A) return true;
    // Qt's Unicode category catches any other space, line or paragraph separator; format
    // characters such as the zero-width joiner reach default and pass.
    switch (QChar::category(cp)) {
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

bool isAcceptableLink(const QString& url) {
    if (url.toUtf8().size() > kLinkMaxBytes) return false;
    if (!url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive) &&
        !url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive))
        return false;
    // toUcs4 joins surrogate pairs, so a character above the BMP is checked as one code point.
    for (char32_t cp : url.toUcs4())
        if (isLinkForbiddenCodePoint(cp)) return false;
    return true;
}

} // namespace vl::shell
