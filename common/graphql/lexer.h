#pragma once
// Tokeniser for GraphQL source text. Skips ignored tokens (white space, line terminators, commas,
// comments, a byte order mark) and decodes string literals, including block strings.
#include "common/graphql/error.h"

#include <QString>
#include <QStringView>

namespace vl::gql {

enum class TokenKind : quint8 {
    End,
    Bang, Dollar, Amp, ParenL, ParenR, Spread, Colon, Equals, At, BracketL, BracketR, BraceL, Pipe, BraceR,
    Name, Int, Float, String, BlockString,
};

// How a token kind is named in error messages: "Name", "\"{\"", "<EOF>".
QString tokenKindDescription(TokenKind kind);

struct Token {
    TokenKind kind = TokenKind::End;
    qsizetype start = 0;  // offsets into the source
    qsizetype end = 0;
    SourceLocation location;
    QString value;        // decoded contents of String and BlockString tokens
};

class Lexer {
public:
    explicit Lexer(QStringView source);

    // Reads the next token into `token`. On a lexical error returns false and fills `error`.
    bool next(Token& token, Error& error);

    QStringView source() const { return source_; }
    QStringView text(const Token& token) const { return source_.mid(token.start, token.end - token.start); }

private:
    bool readNumber(Token& token, Error& error);
    bool readString(Token& token, Error& error);
    bool readBlockString(Token& token, Error& error);
    bool readEscape(QString& out, Error& error);
    SourceLocation locationAt(qsizetype offset) const;
    bool fail(Error& error, qsizetype offset, const QString& message);
    void newLine(qsizetype nextLineStart);

    QStringView source_;
    qsizetype pos_ = 0;
    int line_ = 1;
    qsizetype lineStart_ = 0;
};

// The value of a block string from its raw contents (between the triple quotes, "\"\"\"" already
// unescaped): common indentation removed, leading and trailing blank lines dropped.
QString blockStringValue(QStringView raw);

} // namespace vl::gql
