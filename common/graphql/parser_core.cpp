/*
 * Holds the shared machinery of the recursive-descent parsers: one lookahead token pulled from the
 * Lexer, the limits, and counters for tokens and nesting depth. start() must run first, since it
 * checks the source length and loads the first token. After that, advance(), skip() and expect()
 * move through the tokens, while parseValue, parseTypeRef, parseArguments and parseDirectives
 * build the pieces that documents and schema files share. Every error, lexical or syntactic, is
 * thrown as a Failure holding one Error, so parsing stops at the first problem.
 */
#include "common/graphql/parser_core.h"

namespace vl::gql {

// Only the length and token limits grow (8 × 1024 × 1024 code units and two million tokens); the
// depth limit keeps its default of 64.
ParseLimits sdlParseLimits() {
    ParseLimits limits;
    limits.maxSourceLength = 8 * 1024 * 1024;
    limits.maxTokens = 2'000'000;
    return limits;
}

ParserCore::ParserCore(QStringView source, const ParseLimits& limits) : lexer_(source), limits_(limits) {}

void ParserCore::start() {
    if (lexer_.source().size() > limits_.maxSourceLength)
        throw Failure{Error{QStringLiteral("The document is longer than %1 characters.").arg(limits_.maxSourceLength), {}}};
    advance();
}

void ParserCore::advance() {
    Error error;
    // A lexical error becomes a Failure with the lexer's own message and location.
    if (!lexer_.next(token_, error))
        throw Failure{std::move(error)};
    // The End token counts too, so a source with exactly maxTokens real tokens is refused when End
    // is read.
    if (++tokens_ > limits_.maxTokens)
        fail(token_.location, QStringLiteral("The document has more than %1 tokens.").arg(limits_.maxTokens));
}

bool ParserCore::peekKeyword(QStringView word) const {
    return token_.kind == TokenKind::Name && tokenText() == word;
}

bool ParserCore::skip(TokenKind kind) {
    if (token_.kind != kind)
        return false;
    advance();
    return true;
}

// Throws on a mismatch, so callers continue only when the expected token was there and has been
// consumed.
void ParserCore::expect(TokenKind kind) {
    if (token_.kind != kind)
        fail(token_.location, QStringLiteral("Expected %1, found %2.").arg(tokenKindDescription(kind), describe(token_)));
    advance();
}

bool ParserCore::skipKeyword(QStringView word) {
    if (!peekKeyword(word))
        return false;
    advance();
    return true;
}

void ParserCore::expectKeyword(QStringView word) {
    if (!skipKeyword(word))
        fail(token_.location, QStringLiteral("Expected \"%1\", found %2.").arg(word.toString(), describe(token_)));
}

QString ParserCore::parseName() {
    if (token_.kind != TokenKind::Name)
        fail(token_.location, QStringLiteral("Expected Name, found %1.").arg(describe(token_)));
    QString name = tokenText().toString();
    advance();
    return name;
}

// Names and numbers are quoted with their text, for example Name "query"; strings are described by
// kind only.
QString ParserCore::describe(const Token& token) const {
    switch (token.kind) {
    case TokenKind::Name:
    case TokenKind::Int:
    case TokenKind::Float:
        return QStringLiteral("%1 \"%2\"").arg(tokenKindDescription(token.kind), lexer_.text(token).toString());
    case TokenKind::String:
    case TokenKind::BlockString:
        return tokenKindDescription(token.kind);
    default:
        return tokenKindDescription(token.kind);
    }
}

// Never returns: it always throws, which callers rely on when they read token_ after calling it.
void ParserCore::fail(const SourceLocation& at, const QString& message) const {
    throw Failure{Error{QStringLiteral("Syntax Error: ") + message, {at}}};
}

void ParserCore::unexpected() const { fail(token_.location, QStringLiteral("Unexpected %1.").arg(describe(token_))); }

// The count is raised before the check, so depth maxDepth is allowed and maxDepth + 1 is refused;
// the destructor undoes the count when the scope ends.
ParserCore::Nesting::Nesting(ParserCore& core) : core_(core) {
    if (++core_.depth_ > core_.limits_.maxDepth)
        core_.fail(core_.token_.location, QStringLiteral("The document nests deeper than %1 levels.").arg(core_.limits_.maxDepth));
}

ParserCore::Nesting::~Nesting() { --core_.depth_; }

Value ParserCore::parseValue(bool isConst) {
    Value value;
    value.location = token_.location;
    switch (token_.kind) {
    case TokenKind::BracketL: {
        Nesting nesting(*this);
        value.kind = Value::Kind::List;
        advance();
        // An empty list or object is allowed; reaching End inside one fails in the recursive
        // parseValue call as an unexpected token.
        while (!skip(TokenKind::BracketR))
            value.items.push_back(parseValue(isConst));
        return value;
    }
    case TokenKind::BraceL: {
        Nesting nesting(*this);
        value.kind = Value::Kind::Object;
        advance();
        while (!skip(TokenKind::BraceR)) {
            ObjectField field;
            field.location = token_.location;
            field.name = parseName();
            expect(TokenKind::Colon);
            field.value = parseValue(isConst);
            value.fields.push_back(std::move(field));
        }
        return value;
    }
    case TokenKind::Int:
    case TokenKind::Float:
        value.kind = token_.kind == TokenKind::Int ? Value::Kind::Int : Value::Kind::Float;
        value.text = tokenText().toString();
        advance();
        return value;
    case TokenKind::String:
    case TokenKind::BlockString:
        value.kind = Value::Kind::String;
        value.block = token_.kind == TokenKind::BlockString;
        value.text = token_.value;
        advance();
        return value;
    case TokenKind::Name: {
        const QStringView word = tokenText();
        if (word == u"true" || word == u"false") {
            value.kind = Value::Kind::Boolean;
            value.boolean = word == u"true";
        } else if (word == u"null") {
            value.kind = Value::Kind::Null;
        } else {
            value.kind = Value::Kind::Enum;
            value.text = word.toString();
        }
        advance();
        return value;
    }
    // In a constant value, the name after $ is read only to word the message, which points at the
    // $.
    case TokenKind::Dollar:
        if (isConst) {
            advance();
            const QString name = token_.kind == TokenKind::Name ? tokenText().toString() : QString();
            fail(value.location, QStringLiteral("Unexpected variable \"$%1\" in constant value.").arg(name));
        }
        advance();
        value.kind = Value::Kind::Variable;
        value.text = parseName();
        return value;
    default:
        unexpected();
    }
}

// Wrappers are recorded outermost first, 'L' for list and 'N' for non-null: "[ID!]!" gives "N",
// then "LN", then "NLN", with name ID.
TypeRef ParserCore::parseTypeRef() {
    TypeRef type;
    type.location = token_.location;
    if (peek(TokenKind::BracketL)) {
        Nesting nesting(*this);
        advance();
        TypeRef inner = parseTypeRef();
        expect(TokenKind::BracketR);
        type.name = std::move(inner.name);
        type.wrappers = 'L' + inner.wrappers;
    } else {
        type.name = parseName();
    }
    if (skip(TokenKind::Bang))
        type.wrappers.prepend('N');
    return type;
}

std::vector<Argument> ParserCore::parseArguments(bool isConst) {
    std::vector<Argument> arguments;
    expect(TokenKind::ParenL);
    // This is a do-while, so "()" with no argument is a syntax error.
    do {
        Argument argument;
        argument.location = token_.location;
        argument.name = parseName();
        expect(TokenKind::Colon);
        argument.value = parseValue(isConst);
        arguments.push_back(std::move(argument));
    } while (!skip(TokenKind::ParenR));
    return arguments;
}

std::vector<Directive> ParserCore::parseDirectives(bool isConst) {
    std::vector<Directive> directives;
    // A directive's argument list is optional; a directive without parentheses has no arguments.
    while (peek(TokenKind::At)) {
        Directive directive;
        directive.location = token_.location;
        advance();
        directive.name = parseName();
        if (peek(TokenKind::ParenL))
            directive.arguments = parseArguments(isConst);
        directives.push_back(std::move(directive));
    }
    return directives;
}

} // namespace vl::gql
