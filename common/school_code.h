#pragma once
// School codes, as typed on the sign-in screen and as the school API keeps them.
#include <QString>

namespace vl {

// Trimmed and lower-cased.
QString normalizeSchoolCode(const QString& typed);
// 1 to 63 lower-case ASCII letters, digits and '-', beginning and ending with a letter or digit.
bool isValidSchoolCode(const QString& code);

} // namespace vl
