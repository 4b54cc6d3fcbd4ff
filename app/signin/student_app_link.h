#pragma once
// The student app's deep link for a school and subject, offered when a student signs in here while
// a subject link was waiting: velinora://<schoolCode>/edu/l/<slug>.
#include <QString>
#include <optional>

namespace vl::signin {

// A slug of a subject link: a lower-case letter or digit, then up to 127 more of them or "-".
bool isSubjectSlug(const QString& slug);

// The link when `returnTo` is a subject link "/l/<slug>" (optional final slash, query or fragment
// ignored) and `schoolCode` is a valid code; both are lower-cased, checked and percent-encoded.
std::optional<QString> studentAppLink(const QString& schoolCode, const std::optional<QString>& returnTo);

// True only for a link of exactly that form (what studentAppLink builds); the opener refuses
// anything else.
bool isStudentAppLink(const QString& url);

} // namespace vl::signin
