/*
 * Compares strings with ICU collators for the Vietnamese locale with numeric collation on, one
 * pair per thread: a primary-strength collator that ignores tones and case, and a tertiary one
 * that does not. byGivenNameThenFullName chains four comparisons, each used only when the previous
 * ones tie, and ends with a raw code-unit compare so that distinct strings never compare equal. If
 * a collator cannot be opened, comparison falls back to QString::compare.
 */
#include "common/name_order.h"

#include "common/person_names.h"

#include <memory>
#include <unicode/ucol.h>

namespace vl {
namespace {

// Lets unique_ptr release a collator through ucol_close.
struct CollatorCloser {
    void operator()(UCollator* c) const { ucol_close(c); }
};
using CollatorPtr = std::unique_ptr<UCollator, CollatorCloser>;

CollatorPtr openCollator(UCollationStrength strength) {
    UErrorCode status = U_ZERO_ERROR;
    CollatorPtr collator(ucol_open("vi", &status));
    // A failed open gives a null pointer, which collate answers with plain QString comparison.
    if (U_FAILURE(status)) return nullptr;
    // Numeric collation compares runs of digits by value, so "2" sorts before "10".
    ucol_setAttribute(collator.get(), UCOL_NUMERIC_COLLATION, UCOL_ON, &status);
    ucol_setStrength(collator.get(), strength);
    // Only ucol_setAttribute can set status here, since ucol_setStrength takes none.
    return U_FAILURE(status) ? nullptr : std::move(collator);
}

// ICU collators must not be used by two threads at once, so each thread opens its own.
UCollator* collator(UCollationStrength strength) {
    thread_local CollatorPtr tertiary = openCollator(UCOL_TERTIARY);
    thread_local CollatorPtr primary = openCollator(UCOL_PRIMARY);
    // Any strength other than primary gets the tertiary collator.
    return strength == UCOL_PRIMARY ? primary.get() : tertiary.get();
}

int collate(UCollationStrength strength, const QString& a, const QString& b) {
    UCollator* c = collator(strength);
    if (!c) return QString::compare(a, b);
    // QString holds UTF-16, which is what UChar expects, so the data goes in without conversion,
    // together with explicit lengths.
    const auto* ua = reinterpret_cast<const UChar*>(a.constData());
    const auto* ub = reinterpret_cast<const UChar*>(b.constData());
    return int(ucol_strcoll(c, ua, int32_t(a.size()), ub, int32_t(b.size())));
}

} // namespace

int compareVietnamese(const QString& a, const QString& b) { return collate(UCOL_TERTIARY, a, b); }

bool byGivenNameThenFullName(const QString& a, const QString& b) {
    // Given names are compared first at primary strength, so tones and case do not count there.
    if (int r = collate(UCOL_PRIMARY, givenName(a, NameKind::Adult), givenName(b, NameKind::Adult))) return r < 0;
    if (int r = collate(UCOL_PRIMARY, a, b)) return r < 0;
    if (int r = collate(UCOL_TERTIARY, a, b)) return r < 0;
    return QString::compare(a, b) < 0;
}

} // namespace vl
