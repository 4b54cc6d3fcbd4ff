/*
 * Scans GraphQL text without fully parsing it, listing the top-level definitions with kind and
 * name, the fragment names spread anywhere, and whether brackets and strings balance. Lexer yields
 * names, spreads and single punctuation characters, skipping whitespace, commas, byte-order marks,
 * comments and whole string literals. scanDocument counts depth and uses pending flags to pair a
 * keyword or a spread with the name after it.
 */
#include "app/api/document_scan.h"

#include <optional>

namespace vl::api {

namespace {

// ASCII only: any other character, including a non-ASCII letter, comes out as punctuation.
bool isNameStart(QChar c) { return c == u'_' || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
bool isNameChar(QChar c) { return isNameStart(c) || (c >= u'0' && c <= u'9'); }

struct Token {
    enum Kind { End, Name, Spread, Punct } kind = End;
    QStringView text;
};

class Lexer {
public:
    explicit Lexer(QStringView text) : s_(text) {}

    bool failed() const { return failed_; }

    Token next() {
        skipIgnored();
        if (i_ >= s_.size()) return {Token::End, {}};
        const QChar c = s_[i_];
        if (isNameStart(c)) {
            const qsizetype start = i_;
            while (i_ < s_.size() && isNameChar(s_[i_])) ++i_;
            return {Token::Name, s_.sliced(start, i_ - start)};
        }
        if (c == u'.' && s_.sliced(i_).startsWith(u"...")) {
            i_ += 3;
            return {Token::Spread, {}};
        }
        if (c == u'"') {
            skipString();
            // String contents are skipped, so braces inside a string never affect the depth
            // counts.
            return next();
        }
        ++i_;
        // Anything else is a one-character token: 42 yields 4 and then 2, and a lone dot is
        // punctuation.
        return {Token::Punct, s_.sliced(i_ - 1, 1)};
    }

private:
    void skipIgnored() {
        while (i_ < s_.size()) {
            const QChar c = s_[i_];
            if (c == u'#') {
                while (i_ < s_.size() && s_[i_] != u'\n' && s_[i_] != u'\r') ++i_;
            } else if (c.isSpace() || c == u',' || c == QChar(0xFEFF)) {
                ++i_;
            } else {
                return;
            }
        }
    }

    void skipString() {
        if (s_.sliced(i_).startsWith(u"\"\"\"")) {
            i_ += 3;
            while (i_ < s_.size()) {
                // An escaped triple quote is consumed whole, so it does not end the block string;
                // running out of text marks failure.
                if (s_.sliced(i_).startsWith(u"\\\"\"\"")) {
                    i_ += 4;
                } else if (s_.sliced(i_).startsWith(u"\"\"\"")) {
                    i_ += 3;
                    return;
                } else {
                    ++i_;
                }
            }
            failed_ = true;
            return;
        }
        ++i_;
        while (i_ < s_.size()) {
            const QChar c = s_[i_];
            if (c == u'\n' || c == u'\r') break;
            // A backslash skips the next character, so an escaped quote does not close the string;
            // a line break or the end of text before the closing quote marks failure.
            if (c == u'\\') {
                i_ += 2;
                continue;
            }
            ++i_;
            if (c == u'"') return;
        }
        failed_ = true;
    }

    QStringView s_;
    qsizetype i_ = 0;
    bool failed_ = false;
};

} // namespace

ScannedDocument scanDocument(QStringView text) {
    ScannedDocument out;
    Lexer lexer(text);
    int braces = 0;
    int parens = 0;
    bool spreadPending = false;   // the previous token was "..."
    bool namePending = false;     // a definition keyword waits for its name
    bool awaitingBody = false;    // a definition keyword waits for its selection set
    for (Token t = lexer.next(); t.kind != Token::End; t = lexer.next()) {
        if (spreadPending) {
            spreadPending = false;
            // A name other than on after a spread is a fragment spread, recorded at any depth,
            // once, in first-seen order; an inline fragment or anything else falls through to
            // normal handling.
            if (t.kind == Token::Name && t.text != u"on") {
                const QString name = t.text.toString();
                if (!out.spreads.contains(name)) out.spreads << name;
                continue;
            }
        }
        if (namePending) {
            namePending = false;
            // A keyword not followed by a name, as in query { a }, leaves the definition unnamed,
            // and the token is handled below.
            if (t.kind == Token::Name) {
                out.definitions.last().name = t.text.toString();
                continue;
            }
        }
        switch (t.kind) {
        case Token::Spread:
            spreadPending = true;
            break;
        case Token::Name:
            // Keywords count only outside all braces and parentheses, so a field called query
            // inside a selection is not a definition.
            if (braces == 0 && parens == 0) {
                std::optional<DefinitionKind> kind;
                if (t.text == u"query") kind = DefinitionKind::Query;
                else if (t.text == u"mutation") kind = DefinitionKind::Mutation;
                else if (t.text == u"subscription") kind = DefinitionKind::Subscription;
                else if (t.text == u"fragment") kind = DefinitionKind::Fragment;
                if (kind) {
                    out.definitions.append({*kind, QString()});
                    namePending = true;
                    awaitingBody = true;
                }
            }
            break;
        case Token::Punct:
            if (t.text == u"{") {
                // A selection set at the top level that no keyword announced is an anonymous query.
                if (braces == 0 && parens == 0) {
                    // A bare { a } yields an anonymous Query; after query Q the flag is cleared,
                    // so that definition's own brace adds nothing.
                    if (!awaitingBody) out.definitions.append({DefinitionKind::Query, QString()});
                    awaitingBody = false;
                }
                ++braces;
            } else if (t.text == u"}") {
                // An unmatched closer marks the text malformed and resets the depth to zero, so
                // counting continues.
                if (--braces < 0) out.wellFormed = false, braces = 0;
            } else if (t.text == u"(") {
                ++parens;
            } else if (t.text == u")") {
                if (--parens < 0) out.wellFormed = false, parens = 0;
            }
            break;
        case Token::End:
            break;
        }
    }
    // Unclosed brackets or an unterminated string also make the text malformed.
    if (braces != 0 || parens != 0 || lexer.failed()) out.wellFormed = false;
    return out;
}

} // namespace vl::api
