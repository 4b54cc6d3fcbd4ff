/*
 * Accepts a join token by length and by an ASCII-only alphabet of letters, digits, "_" and "-".
 */
#include "app/frame/join_token.h"

namespace vl::frame {

bool isJoinTokenShape(QStringView token) {
    if (token.size() < 16 || token.size() > 128) return false;
    // The check compares UTF-16 code units, so any letter outside ASCII fails, even though QChar
    // treats it as a letter.
    for (const QChar c : token) {
        const char16_t u = c.unicode();
        const bool ok = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
                        u == u'_' || u == u'-';
        if (!ok) return false;
    }
    return true;
}

} // namespace vl::frame
