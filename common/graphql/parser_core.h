#pragma once
// Internal: token cursor and the grammar shared by both document parsers (values, types,
// arguments, directives), and the driver that runs one of them over a whole document.
// Failures are thrown as ParserCore::Failure and caught by parseDefinitions.
#include "common/graphql/ast.h"
#include "common/graphql/lexer.h"
#include "common/graphql/parser.h"

namespace vl::gql {

class ParserCore {
public:
    struct Failure {
        Error error;
    };

    ParserCore(QStringView source, const ParseLimits& limits);

    // Checks the source length and reads the first token.
    void start();

    const Token& token() const { return token_; }
    bool peek(TokenKind kind) const { return token_.kind == kind; }
    bool peekKeyword(QStringView word) const;
    QStringView tokenText() const { return lexer_.text(token_); }

    void advance();
    bool skip(TokenKind kind);
    void expect(TokenKind kind);
    bool skipKeyword(QStringView word);
    void expectKeyword(QStringView word);
    QString parseName();

    Value parseValue(bool isConst);
    TypeRef parseTypeRef();
    std::vector<Argument> parseArguments(bool isConst);
    std::vector<Directive> parseDirectives(bool isConst);

    [[noreturn]] void fail(const SourceLocation& at, const QString& message) const;
    [[noreturn]] void unexpected() const;

    // Counts one level of nesting for as long as it lives.
    class Nesting {
    public:
        explicit Nesting(ParserCore& core);
        ~Nesting();
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;

    private:
        ParserCore& core_;
    };

private:
    QString describe(const Token& token) const;

    Lexer lexer_;
    ParseLimits limits_;
    Token token_;
    int tokens_ = 0;
    int depth_ = 0;
};

// Parses source as one or more definitions up to the end: Grammar is built on the token cursor
// and its parseDefinition(DocumentType&) reads one definition into the document. A Failure thrown
// on the way becomes the result's error.
template <class Grammar, class DocumentType>
ParseResult<DocumentType> parseDefinitions(QStringView source, const ParseLimits& limits) {
    ParseResult<DocumentType> result;
    try {
        ParserCore core(source, limits);
        Grammar grammar(core);
        DocumentType document;
        core.start();
        do {
            grammar.parseDefinition(document);
        } while (!core.peek(TokenKind::End));
        result.value = std::move(document);
    } catch (const ParserCore::Failure& failure) {
        result.error = failure.error;
    }
    return result;
}

} // namespace vl::gql
