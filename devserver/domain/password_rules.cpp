#include "devserver/domain/password_rules.h"

#include "common/person_names.h"
#include "common/plain_text.h"

#include <QStringList>

namespace vl::dev {
namespace {

constexpr int kAdultMinLength = 10;
constexpr int kStudentMinLength = 8;
constexpr int kShortNamePart = 3;

QString lettersOnly(const QString& word) {
    QString out;
    for (const char32_t c : word.toUcs4())
        if (QChar::isLetter(c) || QChar::isMark(c)) out += QString::fromUcs4(&c, 1);
    return out;
}

QString folded(const QString& text) { return plain(text).toLower(); }

// Letter runs of a password without diacritics, split at non-letters and at lower→upper steps.
QStringList letterRuns(const QString& password) {
    QStringList runs;
    QString run;
    char32_t previous = 0;
    for (const char32_t c : plain(password).toUcs4()) {
        if (!QChar::isLetter(c)) {
            if (!run.isEmpty()) runs.append(run);
            run.clear();
        } else {
            if (!run.isEmpty() && QChar::isLower(previous) && QChar::isUpper(c)) {
                runs.append(run);
                run.clear();
            }
            run += QString::fromUcs4(&c, 1);
        }
        previous = c;
    }
    if (!run.isEmpty()) runs.append(run);
    return runs;
}

qsizetype codePoints(const QString& text) { return text.toUcs4().size(); }

bool hasAdultMix(const QString& candidate) {
    bool upper = false, lower = false, digit = false;
    for (const char32_t c : candidate.toUcs4()) {
        upper = upper || QChar::isUpper(c);
        lower = lower || QChar::isLower(c);
        digit = digit || (c >= U'0' && c <= U'9');
    }
    return upper && lower && digit;
}

bool hasStudentMix(const QString& candidate) {
    bool letter = false, digit = false;
    for (const char32_t c : candidate.toUcs4()) {
        letter = letter || QChar::isLetter(c);
        digit = digit || QChar::isDigit(c);
    }
    return letter && digit;
}

QString nameMessage(const PasswordNameParts& parts) {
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

PasswordNameParts passwordNameParts(const QString& fullName) {
    const QStringList words = nameWords(fullName);
    if (words.isEmpty()) return {};
    PasswordNameParts parts{lettersOnly(words.first()), lettersOnly(words.last())};
    if (parts.given.isEmpty()) return {};
    if (words.size() == 1 || folded(parts.family) == folded(parts.given)) parts.family.clear();
    return parts;
}

bool containsNamePart(const QString& candidate, const QString& part) {
    const QString name = folded(part);
    if (name.isEmpty()) return false;
    if (codePoints(name) >= kShortNamePart) return folded(candidate).contains(name);
    for (const QString& run : letterRuns(candidate))
        if (run.toLower() == name) return true;
    return false;
}

std::vector<PasswordProblem> passwordProblems(AccountKind kind, const QString& fullName,
                                              const std::function<bool(const QString&)>& sameAsSlip,
                                              const QString& candidate) {
    std::vector<PasswordProblem> problems;
    const bool student = kind == AccountKind::Student;
    if (student) {
        if (codePoints(candidate) < kStudentMinLength)
            problems.push_back({PasswordRule::Length, QStringLiteral("TOO_SHORT"),
                                QStringLiteral("Cần ít nhất 8 chữ hoặc số — gõ thêm.")});
        if (!hasStudentMix(candidate))
            problems.push_back({PasswordRule::Mix, QStringLiteral("MISSING_CHARACTERS"),
                                QStringLiteral("Cần có cả chữ và số — thêm phần còn thiếu.")});
    } else {
        if (codePoints(candidate) < kAdultMinLength)
            problems.push_back({PasswordRule::Length, QStringLiteral("TOO_SHORT"),
                                QStringLiteral("Cần ít nhất 10 ký tự — gõ thêm rồi bấm Lưu lại.")});
        if (!hasAdultMix(candidate))
            problems.push_back({PasswordRule::Mix, QStringLiteral("MISSING_CHARACTERS"),
                                QStringLiteral("Cần đủ chữ hoa, chữ thường và số — thêm phần còn thiếu.")});
        const PasswordNameParts parts = passwordNameParts(fullName);
        if (containsNamePart(candidate, parts.family) || containsNamePart(candidate, parts.given))
            problems.push_back({PasswordRule::Name, QStringLiteral("CONTAINS_NAME"), nameMessage(parts)});
    }
    if (candidate.isEmpty() || sameAsSlip(candidate)) problems.push_back(slipProblem());
    return problems;
}

std::vector<PasswordProblem> passwordProblems(AccountKind kind, const QString& fullName,
                                              const QString& slipPassword, const QString& candidate) {
    return passwordProblems(kind, fullName, [&](const QString& text) { return text == slipPassword; }, candidate);
}

} // namespace vl::dev
