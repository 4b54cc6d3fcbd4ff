// Executable documents: operations, fragments and their selection sets.
#include "common/graphql/parser.h"
#include "common/graphql/parser_core.h"

namespace vl::gql {

namespace {

// Leading words of type-system definitions, recognized only so that such input gets a specific
// failure message.
bool isTypeSystemKeyword(QStringView word) {
    static const char16_t* const words[] = {u"schema", u"scalar", u"type", u"interface", u"union",
                                            u"enum", u"input", u"directive", u"extend"};
    for (const char16_t* w : words)
        if (word == QStringView(w))
            return true;
    return false;
}

class DocumentParser {
public:
    explicit DocumentParser(ParserCore& core) : p_(core) {}

    // Reads one top-level definition into document.
    void parseDefinition(Document& document) {
        // A bare "{" is the query shorthand: an anonymous operation with no variables or
        // directives, its type left at the default Query.
        if (p_.peek(TokenKind::BraceL)) {
            OperationDefinition op;
            op.location = p_.token().location;
            op.selectionSet = parseSelectionSet();
            document.operations.push_back(std::move(op));
            return;
        }
        if (p_.peek(TokenKind::Name)) {
            const QStringView word = p_.tokenText();
            if (word == u"query" || word == u"mutation" || word == u"subscription") {
                document.operations.push_back(parseOperation());
                return;
            }
            if (word == u"fragment") {
                document.fragments.push_back(parseFragment());
                return;
            }
            // Type-system keywords and descriptions below are reported through fail with their own
            // messages; any other start reaches unexpected().
            if (isTypeSystemKeyword(word))
                p_.fail(p_.token().location,
                        QStringLiteral("Type system definitions are not allowed in an executable document (\"%1\").")
                            .arg(word.toString()));
        }
        if (p_.peek(TokenKind::String) || p_.peek(TokenKind::BlockString))
            p_.fail(p_.token().location, QStringLiteral("Descriptions are not allowed in an executable document."));
        p_.unexpected();
    }

private:
    OperationDefinition parseOperation() {
        OperationDefinition op;
        op.location = p_.token().location;
        const QStringView word = p_.tokenText();
        // Only reached after parseDefinition matched one of the three keywords, so a word that is
        // neither query nor mutation must be subscription.
        op.type = word == u"query" ? OperationType::Query
                : word == u"mutation" ? OperationType::Mutation
                                      : OperationType::Subscription;
        // Moves past the keyword, whose text was read above.
        p_.advance();
        if (p_.peek(TokenKind::Name))
            op.name = p_.parseName();
        if (p_.peek(TokenKind::ParenL))
            op.variables = parseVariableDefinitions();
        // Here and in selections, parseDirectives gets false; variable definitions pass true to it
        // and to parseValue.
        op.directives = p_.parseDirectives(false);
        op.selectionSet = parseSelectionSet();
        return op;
    }

    std::vector<VariableDefinition> parseVariableDefinitions() {
        std::vector<VariableDefinition> variables;
        p_.expect(TokenKind::ParenL);
        // The body runs before the ")" check, so the list needs at least one definition; an empty
        // "()" hands ")" to expect(Dollar).
        do {
            VariableDefinition variable;
            variable.location = p_.token().location;
            p_.expect(TokenKind::Dollar);
            variable.name = p_.parseName();
            p_.expect(TokenKind::Colon);
            variable.type = p_.parseTypeRef();
            if (p_.skip(TokenKind::Equals))
                variable.defaultValue = p_.parseValue(true);
            variable.directives = p_.parseDirectives(true);
            variables.push_back(std::move(variable));
        } while (!p_.skip(TokenKind::ParenR));
        return variables;
    }

    FragmentDefinition parseFragment() {
        FragmentDefinition fragment;
        fragment.location = p_.token().location;
        p_.expectKeyword(u"fragment");
        // Rejects "fragment on …" so that "on" is never taken as a fragment's name.
        if (p_.peekKeyword(u"on"))
            p_.unexpected();
        fragment.name = p_.parseName();
        p_.expectKeyword(u"on");
        fragment.typeCondition = p_.parseName();
        fragment.directives = p_.parseDirectives(false);
        fragment.selectionSet = parseSelectionSet();
        return fragment;
    }

    SelectionSet parseSelectionSet() {
        // The Nesting guard lives for the whole set and wraps every recursive selection set parsed
        // inside it.
        ParserCore::Nesting nesting(p_);
        SelectionSet set;
        set.location = p_.token().location;
        p_.expect(TokenKind::BraceL);
        // As with variables, the body runs first, so "{}" hands "}" to parseSelection instead of
        // giving an empty set.
        do {
            set.selections.push_back(parseSelection());
        } while (!p_.skip(TokenKind::BraceR));
        return set;
    }

    Selection parseSelection() {
        Selection selection;
        selection.location = p_.token().location;
        if (p_.skip(TokenKind::Spread)) {
            // After "...", a name other than "on" makes a fragment spread; "on", or no name at
            // all, starts an inline fragment whose type condition is optional.
            if (p_.peek(TokenKind::Name) && !p_.peekKeyword(u"on")) {
                selection.kind = Selection::Kind::FragmentSpread;
                selection.name = p_.parseName();
                selection.directives = p_.parseDirectives(false);
                return selection;
            }
            selection.kind = Selection::Kind::InlineFragment;
            if (p_.skipKeyword(u"on"))
                selection.typeCondition = p_.parseName();
            selection.directives = p_.parseDirectives(false);
            selection.selectionSet = parseSelectionSet();
            return selection;
        }
        selection.kind = Selection::Kind::Field;
        selection.name = p_.parseName();
        if (p_.skip(TokenKind::Colon)) {
            // In "alias: name" the first name read was the alias, so it moves there and the
            // field's name follows the colon.
            selection.alias = std::move(selection.name);
            selection.name = p_.parseName();
        }
        if (p_.peek(TokenKind::ParenL))
            selection.arguments = p_.parseArguments(false);
        selection.directives = p_.parseDirectives(false);
        // The selection set is optional, so leaf fields keep an empty one.
        if (p_.peek(TokenKind::BraceL))
            selection.selectionSet = parseSelectionSet();
        return selection;
    }

    ParserCore& p_;
};

} // namespace

ParseResult<Document> parseDocument(QStringView source, const ParseLimits& limits) {
    // Runs DocumentParser over the whole source through the shared parseDefinitions driver, under
    // the given limits.
    return parseDefinitions<DocumentParser, Document>(source, limits);
}

} // namespace vl::gql
