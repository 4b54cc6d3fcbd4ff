/*
 * Device names are cleaned in a fixed order: trim, strip trailing ".local" suffixes, drop control
 * code points, compose to NFC, then cut at a grapheme boundary within 60 code points and trim
 * again, falling back to a fixed name when nothing is left. The machine-info parser scans
 * KEY=value lines for PRETTY_HOSTNAME, unquoting and unescaping the value.
 */
#include "shell/commands/device_name.h"

#include <QList>
#include <QTextBoundaryFinder>

namespace vl::shell {

namespace {

// C0 controls, DEL, and the C1 range 128–159.
bool isControl(char32_t cp) { return cp < 32 || (cp >= 127 && cp <= 159); }

// Code points in text[from, to), a surrogate pair counting once.
int codePoints(const QString& text, qsizetype from, qsizetype to) {
    int count = 0;
    for (qsizetype i = from; i < to; ++i)
        if (!text.at(i).isLowSurrogate() || i == from || !text.at(i - 1).isHighSurrogate()) ++count;
    return count;
}

} // namespace

QString fallbackDeviceName() { return QStringLiteral("Máy tính"); }

QString normalizeDeviceName(const QString& raw) {
    QString name = raw.trimmed();
    while (name.endsWith(QLatin1String(".local"))) name.chop(6);

    QList<uint> kept;
    // toUcs4 yields whole code points, so each member of a surrogate pair is never tested on its
    // own.
    for (uint cp : name.toUcs4())
        if (!isControl(cp)) kept.append(cp);
    // NFC runs after controls are removed and before counting, so "e" + U+0301 counts as one code
    // point toward the limit.
    const QString text = QString::fromUcs4(reinterpret_cast<const char32_t*>(kept.constData()), kept.size())
                             .normalized(QString::NormalizationForm_C);

    // Whole characters (grapheme clusters) only, so a letter never loses its accent.
    QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    int used = 0;
    // The loop stops at the first cluster that would exceed the limit. For example, 59 'a'
    // followed by q + U+0303: that cluster is 2 code points, and 59 + 2 > 60, so end stays at 59.
    for (qsizetype next = boundaries.toNextBoundary(); next != -1; next = boundaries.toNextBoundary()) {
        const int cluster = codePoints(text, end, next);
        if (used + cluster > kDeviceNameMaxChars) break;
        used += cluster;
        end = next;
    }

    // This trim removes spaces exposed by the cut, as in a(59) + " b" becoming a(59).
    const QString result = text.left(end).trimmed();
    return result.isEmpty() ? fallbackDeviceName() : result;
}

QString prettyHostNameFromMachineInfo(const QByteArray& content) {
    static const QByteArray key = "PRETTY_HOSTNAME=";
    QString found;
    for (QByteArray line : content.split('\n')) {
        line = line.trimmed();
        // The line is trimmed first, so leading spaces are allowed, but a commented "#
        // PRETTY_HOSTNAME" line never matches.
        if (!line.startsWith(key)) continue;
        const QByteArray rest = line.mid(key.size());
        QByteArray value;
        // A quoted value is copied up to its closing quote, which may be missing; a backslash
        // escapes the next byte only inside double quotes.
        if (!rest.isEmpty() && (rest.at(0) == '"' || rest.at(0) == '\'')) {
            const char quote = rest.at(0);
            for (qsizetype i = 1; i < rest.size(); ++i) {
                const char c = rest.at(i);
                if (c == quote) break;
                if (quote == '"' && c == '\\' && i + 1 < rest.size()) {
                    value.append(rest.at(++i));
                    continue;
                }
                value.append(c);
            }
        } else {
            for (qsizetype i = 0; i < rest.size(); ++i) {
                const char c = rest.at(i);
                if (c == '\\' && i + 1 < rest.size()) {
                    value.append(rest.at(++i));
                    continue;
                }
                value.append(c);
            }
        }
        found = QString::fromUtf8(value);  // the last assignment wins
    }
    return found;
}

} // namespace vl::shell
