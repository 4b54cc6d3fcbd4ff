/*
 * Builds the list of failed password rules for a first-password change. Lengths and character
 * mixes differ for students and adults, only adults are checked against their own name, and every
 * account is checked against the slip. Problems are pushed in rule order, Length, Mix, Name and
 * then Slip, each with a code and a Vietnamese fix text.
 */
#include "devserver/domain/password_rules.h"

namespace vl::dev {
namespace {

QString nameMessage(const PasswordNameParts& parts) {
    // When the family part came back empty (one word, or a repeated word), the message names only
    // the given part.
    if (parts.family.isEmpty())
        return QStringLiteral("Mật khẩu đang chứa tên “%1” — đổi phần đó rồi bấm Lưu lại.").arg(parts.given);
    return QStringLiteral("Mật khẩu đang chứa họ “%1” hoặc tên “%2” — đổi phần đó rồi bấm Lưu lại.")
        .arg(parts.family, parts.given);
}

PasswordProblem slipProblem() {
    return {PasswordRule::Slip, QStringLiteral("SAME_AS_SLIP"),
            QStringLiteral("Mật khẩu này giống mật khẩu trên phiếu — đặt mật khẩu khác.")};
}

} // namespace

std::vector<PasswordProblem> passwordProblems(AccountKind kind, const QString& fullName,
                                              const std::function<bool(const QString&)>& sameAsSlip,
                                              const QString& candidate) {
    std::vector<PasswordProblem> problems;
    const bool student = kind == AccountKind::Student;
    if (student) {
        if (passwordLength(candidate) < kStudentPasswordMinLength)
            problems.push_back({PasswordRule::Length, QStringLiteral("TOO_SHORT"),
                                QStringLiteral("Cần ít nhất 8 chữ hoặc số — gõ thêm.")});
        if (!hasStudentMix(candidate))
            problems.push_back({PasswordRule::Mix, QStringLiteral("MISSING_CHARACTERS"),
                                QStringLiteral("Cần có cả chữ và số — thêm phần còn thiếu.")});
    } else {
        if (passwordLength(candidate) < kAdultPasswordMinLength)
            problems.push_back({PasswordRule::Length, QStringLiteral("TOO_SHORT"),
                                QStringLiteral("Cần ít nhất 10 ký tự — gõ thêm rồi bấm Lưu lại.")});
        if (!hasAdultMix(candidate))
            problems.push_back({PasswordRule::Mix, QStringLiteral("MISSING_CHARACTERS"),
                                QStringLiteral("Cần đủ chữ hoa, chữ thường và số — thêm phần còn thiếu.")});
        const PasswordNameParts parts = passwordNameParts(fullName);
        if (containsNamePart(candidate, parts.family) || containsNamePart(candidate, parts.given))
            problems.push_back({PasswordRule::Name, QStringLiteral("CONTAINS_NAME"), nameMessage(parts)});
    }
    // An empty candidate counts as the slip password even when the comparison says no, so an empty
    // password always fails Slip; an empty adult password yields Length, Mix and Slip.
    if (candidate.isEmpty() || sameAsSlip(candidate)) problems.push_back(slipProblem());
    return problems;
}

std::vector<PasswordProblem> passwordProblems(AccountKind kind, const QString& fullName,
                                              const QString& slipPassword, const QString& candidate) {
    // The lambda holds slipPassword by reference, which holds because it is used only within this
    // call.
    return passwordProblems(kind, fullName, [&](const QString& text) { return text == slipPassword; }, candidate);
}

} // namespace vl::dev
