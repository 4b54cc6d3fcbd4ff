/*
 * Strips diacritics: NFD splits accented letters into a base letter and marks, and the marks are
 * skipped.
 */
#include "common/plain_text.h"

namespace vl {

QString plain(const QString& text) {
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        const char16_t u = c.unicode();
        if (u >= 0x0300 && u <= 0x036F) continue;
        // "đ" and "Đ" have no canonical decomposition, so they are mapped by hand.
        if (u == 0x0111) out += QLatin1Char('d');
        else if (u == 0x0110) out += QLatin1Char('D');
        else out += c;
    }
    return out;
}

} // namespace vl
