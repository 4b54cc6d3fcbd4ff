/*
 * Implements the `{{name}}` substitution, the name listing and the well-formedness check on one
 * shared scanner. opensAt spots a "{{", and placeholderAt tries to read a whole placeholder from
 * there, returning its name and the index just past "}}". Each of the three public functions walks
 * the template left to right. When a placeholder is read it jumps past it; otherwise it advances
 * one character. The two interpolate overloads differ only in the lookup lambda they give to
 * substitute, which returns no value for an absent name.
 */
#include "text/interpolate.h"

#include <optional>

namespace vl {
namespace {

struct Placeholder {
    QString name;
    qsizetype end = 0; // index just past the closing "}}"
};

bool isNameStart(QChar c) { return c.isLetter() || c == u'_'; }
bool isNamePart(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'.'; }

// Reads a placeholder that starts at `at`, where templ[at..at+1] is "{{".
std::optional<Placeholder> placeholderAt(const QString& templ, qsizetype at) {
    const qsizetype n = templ.size();
    qsizetype i = at + 2;
    while (i < n && templ[i] == u' ')
        ++i;
    const qsizetype nameStart = i;
    // Spaces alone, or a digit as the first character, reject the candidate, so "{{ }}" and
    // "{{1a}}" are not placeholders and the caller copies the "{" and moves on one character.
    if (i >= n || !isNameStart(templ[i]))
        return std::nullopt;
    while (i < n && isNamePart(templ[i]))
        ++i;
    const qsizetype nameEnd = i;
    while (i < n && templ[i] == u' ')
        ++i;
    // Anything other than "}}" after the name and trailing spaces rejects the candidate: "{{a b}}"
    // fails at 'b', and an unclosed "{{name" runs off the end.
    if (i + 1 >= n || templ[i] != u'}' || templ[i + 1] != u'}')
        return std::nullopt;
    return Placeholder{templ.mid(nameStart, nameEnd - nameStart), i + 2};
}

bool opensAt(const QString& templ, qsizetype i) {
    return i + 1 < templ.size() && templ[i] == u'{' && templ[i + 1] == u'{';
}

template <typename Lookup>
QString substitute(const QString& templ, Lookup&& lookup) {
    // Without any "{{" there can be no placeholder, so the template is returned as it is and no
    // copy is built.
    if (!templ.contains(u"{{"))
        return templ;
    QString out;
    out.reserve(templ.size() + 16);
    qsizetype i = 0;
    while (i < templ.size()) {
        if (opensAt(templ, i)) {
            // A failed read at i copies only templ[i]. For "{{{name}}}", the first "{" is copied,
            // the placeholder is then read from index 1, and the result is "{An}".
            if (auto ph = placeholderAt(templ, i)) {
                if (auto value = lookup(ph->name))
                    out += *value;
                else
                    out += QStringView(templ).sliced(i, ph->end - i);
                // Jumping to the end of the placeholder means the substituted value is never
                // scanned again, so a value of "{{count}}" stays literal.
                i = ph->end;
                continue;
            }
        }
        out += templ[i];
        ++i;
    }
    return out;
}

} // namespace

QString interpolate(const QString& templ, const QHash<QString, QString>& params) {
    return substitute(templ, [&](const QString& name) -> std::optional<QString> {
        auto it = params.constFind(name);
        if (it == params.constEnd())
            return std::nullopt;
        return *it;
    });
}

QString interpolate(const QString& templ, const QVariantMap& params) {
    return substitute(templ, [&](const QString& name) -> std::optional<QString> {
        auto it = params.constFind(name);
        if (it == params.constEnd())
            return std::nullopt;
        return it->toString();
    });
}

QStringList placeholderNames(const QString& templ) {
    QStringList names;
    qsizetype i = 0;
    while (i < templ.size()) {
        if (opensAt(templ, i)) {
            if (auto ph = placeholderAt(templ, i)) {
                if (!names.contains(ph->name))
                    names << ph->name;
                i = ph->end;
                continue;
            }
        }
        ++i;
    }
    return names;
}

bool isWellFormedTemplate(const QString& templ, QString* problem) {
    auto fail = [&](const QString& what, qsizetype at) {
        if (problem)
            *problem = QStringLiteral("%1 at offset %2").arg(what).arg(at);
        return false;
    };
    qsizetype i = 0;
    while (i < templ.size()) {
        if (opensAt(templ, i)) {
            auto ph = placeholderAt(templ, i);
            if (!ph)
                return fail(QStringLiteral("\"{{\" does not open a placeholder"), i);
            i = ph->end;
            continue;
        }
        if (i + 1 < templ.size() && templ[i] == u'}' && templ[i + 1] == u'}')
            return fail(QStringLiteral("\"}}\" without a placeholder"), i);
        ++i;
    }
    return true;
}

} // namespace vl
