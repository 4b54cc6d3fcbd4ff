#pragma once
// Accent-insensitive text for search and name checks.
#include <QString>

namespace vl {

// Removes Vietnamese diacritics: canonical decomposition, combining marks U+0300..U+036F dropped,
// "đ" → "d" and "Đ" → "D". Case is kept: plain("Trần Đức") == "Tran Duc".
QString plain(const QString& text);

} // namespace vl
