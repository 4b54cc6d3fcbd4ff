/*
 * Turns GraphQL source into tokens on demand: each next() call skips ignored input, then reads one
 * punctuator, name, number or string at pos_. The current offset, line number and line-start
 * offset are shared state, so a location is right only for an offset on the line being read. Names
 * and numbers keep just their offsets, read back through text(); strings carry their decoded
 * value. Each failure goes through fail(), which fills the Error with one location and returns
 * false.
 */
#include "common/graphql/lexer.h"

#include <QStringList>

namespace vl::gql {

namespace {

// Only ASCII letters and underscore start a name; other letters end up in the unexpected-character
// error.
bool isNameStart(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_';
}

bool isNameContinue(QChar c) { return isNameStart(c) || (c.unicode() >= '0' && c.unicode() <= '9'); }

bool isDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

// Gives 0 to 15 for a hex digit and -1 otherwise, which the escape readers treat as an invalid
// escape.
int hexValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    return -1;
}

// Printable characters are quoted, the rest written as code points.
QString describeChar(QChar c) {
    const char16_t u = c.unicode();
    // A double quote is shown as '"' to stay readable; a tab (0x09) becomes U+0009, padded to four
    // uppercase hex digits.
    if (u >= 0x20 && u < 0x7F)
        return u == '"' ? QStringLiteral("'\"'") : QStringLiteral("\"%1\"").arg(c);
    return QStringLiteral("U+") + QStringLiteral("%1").arg(uint(u), 4, 16, QLatin1Char('0')).toUpper();
}

// Only space and tab count here: this measures indentation inside block strings, where commas are
// content.
bool isWhiteSpace(QChar c) { return c == u' ' || c == u'\t'; }

} // namespace

QString tokenKindDescription(TokenKind kind) {
    switch (kind) {
    case TokenKind::End: return QStringLiteral("<EOF>");
    case TokenKind::Bang: return QStringLiteral("\"!\"");
    case TokenKind::Dollar: return QStringLiteral("\"$\"");
    case TokenKind::Amp: return QStringLiteral("\"&\"");
    case TokenKind::ParenL: return QStringLiteral("\"(\"");
    case TokenKind::ParenR: return QStringLiteral("\")\"");
    case TokenKind::Spread: return QStringLiteral("\"...\"");
    case TokenKind::Colon: return QStringLiteral("\":\"");
    case TokenKind::Equals: return QStringLiteral("\"=\"");
    case TokenKind::At: return QStringLiteral("\"@\"");
    case TokenKind::BracketL: return QStringLiteral("\"[\"");
    case TokenKind::BracketR: return QStringLiteral("\"]\"");
    case TokenKind::BraceL: return QStringLiteral("\"{\"");
    case TokenKind::Pipe: return QStringLiteral("\"|\"");
    case TokenKind::BraceR: return QStringLiteral("\"}\"");
    case TokenKind::Name: return QStringLiteral("Name");
    case TokenKind::Int: return QStringLiteral("Int");
    case TokenKind::Float: return QStringLiteral("Float");
    case TokenKind::String: return QStringLiteral("String");
    case TokenKind::BlockString: return QStringLiteral("BlockString");
    }
    return {};
}

Lexer::Lexer(QStringView source) : source_(source) {}

// For example, offset 14 on a line starting at offset 10 is column 5; line_ must already be the
// offset's line.
SourceLocation Lexer::locationAt(qsizetype offset) const {
    return {line_, int(offset - lineStart_ + 1)};
}

bool Lexer::fail(Error& error, qsizetype offset, const QString& message) {
    error.message = QStringLiteral("Syntax Error: ") + message;
    error.locations = {locationAt(offset)};
    return false;
}

void Lexer::newLine(qsizetype nextLineStart) {
    ++line_;
    lineStart_ = nextLineStart;
}

bool Lexer::next(Token& token, Error& error) {
    const qsizetype n = source_.size();
    // Ignored tokens.
    while (pos_ < n) {
        const QChar c = source_[pos_];
        if (c == u' ' || c == u'\t' || c == u',' || c == QChar(0xFEFF)) {
            ++pos_;
        } else if (c == u'\n') {
            ++pos_;
            newLine(pos_);
        } else if (c == u'\r') {
            ++pos_;
            if (pos_ < n && source_[pos_] == u'\n')
                ++pos_;
            newLine(pos_);
        } else if (c == u'#') {
            // The terminator is left for the next pass, which counts the line.
            while (pos_ < n && source_[pos_] != u'\n' && source_[pos_] != u'\r')
                ++pos_;
        } else {
            break;
        }
    }

    // The value is cleared on each call, so only string tokens carry one; the location is taken
    // after skipping, at the token's first character.
    token.value.clear();
    token.start = pos_;
    token.location = locationAt(pos_);
    // End has start == end, and further calls keep returning it.
    if (pos_ >= n) {
        token.kind = TokenKind::End;
        token.end = pos_;
        return true;
    }

    const QChar c = source_[pos_];
    auto punct = [&](TokenKind kind, qsizetype length) {
        token.kind = kind;
        pos_ += length;
        token.end = pos_;
        return true;
    };
    switch (c.unicode()) {
    case '!': return punct(TokenKind::Bang, 1);
    case '$': return punct(TokenKind::Dollar, 1);
    case '&': return punct(TokenKind::Amp, 1);
    case '(': return punct(TokenKind::ParenL, 1);
    case ')': return punct(TokenKind::ParenR, 1);
    case ':': return punct(TokenKind::Colon, 1);
    case '=': return punct(TokenKind::Equals, 1);
    case '@': return punct(TokenKind::At, 1);
    case '[': return punct(TokenKind::BracketL, 1);
    case ']': return punct(TokenKind::BracketR, 1);
    case '{': return punct(TokenKind::BraceL, 1);
    case '|': return punct(TokenKind::Pipe, 1);
    case '}': return punct(TokenKind::BraceR, 1);
    case '.':
        // Only a full "..." is a token; a lone or doubled dot fails at the first dot.
        if (pos_ + 2 < n && source_[pos_ + 1] == u'.' && source_[pos_ + 2] == u'.')
            return punct(TokenKind::Spread, 3);
        return fail(error, pos_, QStringLiteral("Unexpected character: \".\"."));
    case '"':
        // "" followed by anything else is an empty ordinary string, left to readString.
        if (pos_ + 2 < n && source_[pos_ + 1] == u'"' && source_[pos_ + 2] == u'"')
            return readBlockString(token, error);
        return readString(token, error);
    default:
        break;
    }
    if (isNameStart(c)) {
        ++pos_;
        while (pos_ < n && isNameContinue(source_[pos_]))
            ++pos_;
        token.kind = TokenKind::Name;
        token.end = pos_;
        return true;
    }
    // A '-' always starts a number, so a '-' with no digit after it fails in readNumber.
    if (isDigit(c) || c == u'-')
        return readNumber(token, error);
    return fail(error, pos_, QStringLiteral("Unexpected character: %1.").arg(describeChar(c)));
}

// Any fraction or exponent makes a Float: for example, "-1.5e-3" is a Float, "01" fails at the 1,
// and "1.)" fails at the parenthesis.
bool Lexer::readNumber(Token& token, Error& error) {
    const qsizetype n = source_.size();
    bool isFloat = false;
    if (source_[pos_] == u'-')
        ++pos_;
    auto expectDigits = [&]() {
        if (pos_ >= n || !isDigit(source_[pos_])) {
            const QString found = pos_ >= n ? QStringLiteral("<EOF>") : describeChar(source_[pos_]);
            return fail(error, pos_, QStringLiteral("Invalid number, expected digit but got: %1.").arg(found));
        }
        while (pos_ < n && isDigit(source_[pos_]))
            ++pos_;
        return true;
    };
    // A zero integer part is the single digit 0, so "0.5" and "0e1" pass but "01" does not.
    if (pos_ < n && source_[pos_] == u'0') {
        ++pos_;
        if (pos_ < n && isDigit(source_[pos_]))
            return fail(error, pos_, QStringLiteral("Invalid number, unexpected digit after 0: %1.").arg(describeChar(source_[pos_])));
    } else if (!expectDigits()) {
        return false;
    }
    if (pos_ < n && source_[pos_] == u'.') {
        isFloat = true;
        ++pos_;
        if (!expectDigits())
            return false;
    }
    if (pos_ < n && (source_[pos_] == u'e' || source_[pos_] == u'E')) {
        isFloat = true;
        ++pos_;
        if (pos_ < n && (source_[pos_] == u'+' || source_[pos_] == u'-'))
            ++pos_;
        if (!expectDigits())
            return false;
    }
    // A number may not run straight into a name or a dot.
    if (pos_ < n && (source_[pos_] == u'.' || isNameStart(source_[pos_])))
        return fail(error, pos_, QStringLiteral("Invalid number, expected digit but got: %1.").arg(describeChar(source_[pos_])));
    token.kind = isFloat ? TokenKind::Float : TokenKind::Int;
    token.end = pos_;
    return true;
}

// Appends the escaped character to out and leaves pos_ after the escape; errors point at the
// backslash.
bool Lexer::readEscape(QString& out, Error& error) {
    // pos_ is at the backslash.
    const qsizetype n = source_.size();
    const qsizetype start = pos_;
    if (pos_ + 1 >= n)
        return fail(error, pos_, QStringLiteral("Unterminated string."));
    const QChar e = source_[pos_ + 1];
    pos_ += 2;
    switch (e.unicode()) {
    case '"': out += u'"'; return true;
    case '\\': out += u'\\'; return true;
    case '/': out += u'/'; return true;
    case 'b': out += u'\b'; return true;
    case 'f': out += u'\f'; return true;
    case 'n': out += u'\n'; return true;
    case 'r': out += u'\r'; return true;
    case 't': out += u'\t'; return true;
    case 'u': break;
    default:
        return fail(error, start, QStringLiteral("Invalid character escape sequence: \"\\%1\".").arg(e));
    }
    // The message quotes the source from the backslash up to end, clamped to the source length.
    auto invalidUpTo = [&](qsizetype end) {
        return fail(error, start, QStringLiteral("Invalid Unicode escape sequence: \"%1\".")
                                      .arg(source_.mid(start, qMin(end, n) - start)));
    };
    auto invalid = [&]() { return invalidUpTo(pos_); };
    // Either \u{hex…} (any scalar value) or \uXXXX, the latter possibly a surrogate pair.
    auto readFixed = [&](uint& code) {
        if (pos_ + 4 > n)
            return false;
        code = 0;
        for (int i = 0; i < 4; ++i) {
            const int h = hexValue(source_[pos_ + i]);
            if (h < 0)
                return false;
            code = code * 16 + uint(h);
        }
        pos_ += 4;
        return true;
    };
    uint code = 0;
    // The braced form takes one to six hex digits and a closing brace; a value above 0x10FFFF or
    // in D800–DFFF is refused.
    if (pos_ < n && source_[pos_] == u'{') {
        ++pos_;
        int digits = 0;
        while (pos_ < n && source_[pos_] != u'}') {
            const int h = hexValue(source_[pos_]);
            if (h < 0 || ++digits > 6)
                return invalid();
            code = code * 16 + uint(h);
            ++pos_;
        }
        if (pos_ >= n || digits == 0)
            return invalid();
        ++pos_;
        if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return invalid();
    } else {
        if (!readFixed(code))
            return invalidUpTo(start + 6);
        if (code >= 0xDC00 && code <= 0xDFFF)
            return invalid();
        if (code >= 0xD800 && code <= 0xDBFF) {
            uint low = 0;
            if (pos_ + 1 >= n || source_[pos_] != u'\\' || source_[pos_ + 1] != u'u')
                return invalid();
            pos_ += 2;
            if (!readFixed(low) || low < 0xDC00 || low > 0xDFFF)
                return invalid();
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        }
    }
    const char32_t scalar = char32_t(code);
    // fromUcs4 writes a scalar above 0xFFFF as two UTF-16 code units.
    out += QString::fromUcs4(&scalar, 1);
    return true;
}

// Text between escapes is copied in chunks from chunkStart instead of one character at a time.
bool Lexer::readString(Token& token, Error& error) {
    const qsizetype n = source_.size();
    ++pos_;  // opening quote
    QString value;
    qsizetype chunkStart = pos_;
    while (pos_ < n) {
        const QChar c = source_[pos_];
        if (c == u'"') {
            value += source_.mid(chunkStart, pos_ - chunkStart);
            ++pos_;
            token.kind = TokenKind::String;
            token.end = pos_;
            token.value = std::move(value);
            return true;
        }
        if (c == u'\\') {
            value += source_.mid(chunkStart, pos_ - chunkStart);
            if (!readEscape(value, error))
                return false;
            chunkStart = pos_;
            continue;
        }
        // A raw line terminator is not consumed, so the unterminated-string error stays on the
        // string's own line.
        if (c == u'\n' || c == u'\r')
            break;
        if (c.unicode() < 0x20 && c != u'\t')
            return fail(error, pos_, QStringLiteral("Invalid character within String: %1.").arg(describeChar(c)));
        ++pos_;
    }
    return fail(error, pos_, QStringLiteral("Unterminated string."));
}

// The only escape is \""", which gives three quotes; other backslashes stay literal. Line
// terminators stay in the raw text and are counted with newLine(), so tokens after the block
// string get the right line.
bool Lexer::readBlockString(Token& token, Error& error) {
    const qsizetype n = source_.size();
    pos_ += 3;
    QString raw;
    qsizetype chunkStart = pos_;
    while (pos_ < n) {
        const QChar c = source_[pos_];
        if (c == u'"' && pos_ + 2 < n && source_[pos_ + 1] == u'"' && source_[pos_ + 2] == u'"') {
            raw += source_.mid(chunkStart, pos_ - chunkStart);
            pos_ += 3;
            token.kind = TokenKind::BlockString;
            token.end = pos_;
            token.value = blockStringValue(raw);
            return true;
        }
        if (c == u'\\' && pos_ + 3 < n && source_[pos_ + 1] == u'"' && source_[pos_ + 2] == u'"' &&
            source_[pos_ + 3] == u'"') {
            raw += source_.mid(chunkStart, pos_ - chunkStart);
            raw += QStringLiteral("\"\"\"");
            pos_ += 4;
            chunkStart = pos_;
            continue;
        }
        if (c == u'\n') {
            ++pos_;
            newLine(pos_);
            continue;
        }
        if (c == u'\r') {
            ++pos_;
            if (pos_ < n && source_[pos_] == u'\n')
                ++pos_;
            newLine(pos_);
            continue;
        }
        if (c.unicode() < 0x20 && c != u'\t')
            return fail(error, pos_, QStringLiteral("Invalid character within String: %1.").arg(describeChar(c)));
        ++pos_;
    }
    return fail(error, pos_, QStringLiteral("Unterminated string."));
}

// Works in three passes: split into lines, strip the smallest indentation among the non-blank
// lines after the first, then drop blank lines at both ends and join with \n. For example, raw "\n
// block\n      string\n  " gives the lines "", "    block", "      string" and "  ". The indent is
// 4 because the last line is blank, so the result is "block\n  string".
QString blockStringValue(QStringView raw) {
    // Split on \r\n, \n and \r.
    std::vector<QStringView> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw[i] == u'\n' || raw[i] == u'\r') {
            lines.push_back(raw.mid(start, i - start));
            if (raw[i] == u'\r' && i + 1 < raw.size() && raw[i + 1] == u'\n')
                ++i;
            start = i + 1;
        }
    }
    // A trailing terminator leaves an empty last line, which is later dropped as blank.
    lines.push_back(raw.mid(start));

    auto indentOf = [](QStringView line) {
        qsizetype i = 0;
        while (i < line.size() && isWhiteSpace(line[i]))
            ++i;
        return i;
    };
    // The first line is skipped because it follows the opening quotes; a result of -1 or 0 leaves
    // the lines unstripped.
    qsizetype common = -1;
    for (size_t i = 1; i < lines.size(); ++i) {
        const qsizetype indent = indentOf(lines[i]);
        if (indent < lines[i].size() && (common < 0 || indent < common))
            common = indent;
    }
    if (common > 0)
        for (size_t i = 1; i < lines.size(); ++i)
            lines[i] = lines[i].mid(qMin(common, lines[i].size()));

    size_t first = 0;
    size_t last = lines.size();
    // A line is blank when its indentation covers its whole length.
    while (first < last && indentOf(lines[first]) == lines[first].size())
        ++first;
    while (last > first && indentOf(lines[last - 1]) == lines[last - 1].size())
        --last;

    QString out;
    for (size_t i = first; i < last; ++i) {
        if (i > first)
            out += u'\n';
        out += lines[i];
    }
    return out;
}

} // namespace vl::gql
