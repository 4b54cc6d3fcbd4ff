// Type-system documents: schema, type, interface, union, enum, input, scalar and directive
// definitions and their extensions.
#include "common/graphql/parser.h"
#include "common/graphql/parser_core.h"

namespace vl::gql {

namespace {

// Parses one definition per call over a shared ParserCore, filling the schemas, directives or
// types list of the document.
class SdlParser {
public:
    explicit SdlParser(ParserCore& core) : p_(core) {}

    // Reads one top-level definition into document.
    void parseDefinition(TypeSystemDocument& document) {
        const SourceLocation start = p_.token().location;
        // The description check is made before the description is consumed, because only an
        // undescribed definition may begin with "extend".
        const bool described = p_.peek(TokenKind::String) || p_.peek(TokenKind::BlockString);
        const QString description = parseDescription();
        bool extension = false;
        // With a description in front, "extend" is not taken as a keyword; it reaches the final
        // branch as an unknown word and goes to unexpected().
        if (!described && p_.skipKeyword(u"extend"))
            extension = true;
        if (!p_.peek(TokenKind::Name)) {
            // A "{" at top level would begin an anonymous operation, so it gets a specific
            // message; any other non-name token falls to the generic unexpected-token error.
            if (p_.peek(TokenKind::BraceL))
                p_.fail(p_.token().location, QStringLiteral("Operations are not allowed in a type system document."));
            p_.unexpected();
        }
        const QStringView word = p_.tokenText();
        if (word == u"schema") {
            SchemaDefinition schema = parseSchema();
            schema.extension = extension;
            schema.description = description;
            schema.location = start;
            document.schemas.push_back(std::move(schema));
            return;
        }
        // "extend directive" is not accepted: with extension set, "directive" matches none of the
        // type keywords below and reaches unexpected().
        if (word == u"directive" && !extension) {
            DirectiveDefinition directive = parseDirectiveDefinition();
            directive.description = description;
            directive.location = start;
            document.directives.push_back(std::move(directive));
            return;
        }
        TypeDefinition type;
        type.extension = extension;
        type.description = description;
        type.location = start;
        if (word == u"scalar") {
            type.kind = TypeKind::Scalar;
            p_.advance();
            type.name = p_.parseName();
            type.directives = p_.parseDirectives(true);
        } else if (word == u"type" || word == u"interface") {
            type.kind = word == u"type" ? TypeKind::Object : TypeKind::Interface;
            p_.advance();
            type.name = p_.parseName();
            type.interfaces = parseImplements();
            type.directives = p_.parseDirectives(true);
            // The field block is optional, so "type T" and "extend type T implements I" parse with
            // no fields.
            if (p_.peek(TokenKind::BraceL))
                type.fields = parseFieldDefinitions();
        } else if (word == u"union") {
            type.kind = TypeKind::Union;
            p_.advance();
            type.name = p_.parseName();
            type.directives = p_.parseDirectives(true);
            // Without "=" the union has no members; a leading pipe is allowed, so "union U = | A |
            // B" yields members A and B.
            if (p_.skip(TokenKind::Equals)) {
                p_.skip(TokenKind::Pipe);
                do {
                    type.members.push_back(p_.parseName());
                } while (p_.skip(TokenKind::Pipe));
            }
        } else if (word == u"enum") {
            type.kind = TypeKind::Enum;
            p_.advance();
            type.name = p_.parseName();
            type.directives = p_.parseDirectives(true);
            if (p_.peek(TokenKind::BraceL))
                type.enumValues = parseEnumValues();
        } else if (word == u"input") {
            type.kind = TypeKind::InputObject;
            p_.advance();
            type.name = p_.parseName();
            type.directives = p_.parseDirectives(true);
            if (p_.peek(TokenKind::BraceL))
                type.inputFields = parseInputValues(TokenKind::BraceL, TokenKind::BraceR);
        } else if (word == u"query" || word == u"mutation" || word == u"subscription" || word == u"fragment") {
            p_.fail(p_.token().location, QStringLiteral("Operations and fragments are not allowed in a type system document."));
        } else {
            p_.unexpected();
        }
        // Only the members that match the kind were filled; the others stay empty.
        document.types.push_back(std::move(type));
    }

private:
    // A description is the value of the string token, with String and BlockString treated alike;
    // the token is consumed only when it is a description.
    QString parseDescription() {
        if (!p_.peek(TokenKind::String) && !p_.peek(TokenKind::BlockString))
            return {};
        QString text = p_.token().value;
        p_.advance();
        return text;
    }

    SchemaDefinition parseSchema() {
        SchemaDefinition schema;
        p_.expectKeyword(u"schema");
        schema.directives = p_.parseDirectives(true);
        // A schema definition without braces returns with only its directives, as "extend schema
        // @d" would need.
        if (!p_.peek(TokenKind::BraceL))
            return schema;
        ParserCore::Nesting nesting(p_);
        p_.expect(TokenKind::BraceL);
        // The do-while reads at least one entry, so "schema {}" reaches parseName on the closing
        // brace.
        do {
            RootOperationTypeDefinition root;
            root.location = p_.token().location;
            const QString operation = p_.parseName();
            if (operation == u"query")
                root.operation = OperationType::Query;
            else if (operation == u"mutation")
                root.operation = OperationType::Mutation;
            else if (operation == u"subscription")
                root.operation = OperationType::Subscription;
            else
                p_.fail(root.location, QStringLiteral("Unexpected Name \"%1\".").arg(operation));
            p_.expect(TokenKind::Colon);
            root.type = p_.parseName();
            schema.roots.push_back(std::move(root));
        } while (!p_.skip(TokenKind::BraceR));
        return schema;
    }

    // Reads "directive @name (args)? repeatable? on LOCATION | …", where "repeatable" must come
    // after the arguments and before "on".
    DirectiveDefinition parseDirectiveDefinition() {
        DirectiveDefinition directive;
        p_.expectKeyword(u"directive");
        p_.expect(TokenKind::At);
        directive.name = p_.parseName();
        if (p_.peek(TokenKind::ParenL))
            directive.arguments = parseInputValues(TokenKind::ParenL, TokenKind::ParenR);
        directive.repeatable = p_.skipKeyword(u"repeatable");
        p_.expectKeyword(u"on");
        // A leading pipe before the first location is allowed, as it is for union members.
        p_.skip(TokenKind::Pipe);
        do {
            const SourceLocation at = p_.token().location;
            const QString location = p_.parseName();
            // Locations are checked by exact, case-sensitive match against the nineteen names
            // below; "field" is rejected.
            if (!isDirectiveLocation(location))
                p_.fail(at, QStringLiteral("Unexpected Name \"%1\".").arg(location));
            directive.locations.push_back(location);
        } while (p_.skip(TokenKind::Pipe));
        return directive;
    }

    static bool isDirectiveLocation(QStringView name) {
        static const char16_t* const names[] = {
            u"QUERY", u"MUTATION", u"SUBSCRIPTION", u"FIELD", u"FRAGMENT_DEFINITION", u"FRAGMENT_SPREAD",
            u"INLINE_FRAGMENT", u"VARIABLE_DEFINITION", u"SCHEMA", u"SCALAR", u"OBJECT", u"FIELD_DEFINITION",
            u"ARGUMENT_DEFINITION", u"INTERFACE", u"UNION", u"ENUM", u"ENUM_VALUE", u"INPUT_OBJECT",
            u"INPUT_FIELD_DEFINITION"};
        for (const char16_t* n : names)
            if (name == QStringView(n))
                return true;
        return false;
    }

    // Reads an optional implements clause with an optional leading ampersand, so "implements & A &
    // B" yields A and B.
    std::vector<QString> parseImplements() {
        std::vector<QString> interfaces;
        if (!p_.skipKeyword(u"implements"))
            return interfaces;
        p_.skip(TokenKind::Amp);
        do {
            interfaces.push_back(p_.parseName());
        } while (p_.skip(TokenKind::Amp));
        return interfaces;
    }

    // Each entry is an optional description, a name, optional arguments, a colon, a type and
    // directives; the loop ends when "}" is skipped, so empty braces fail at parseName.
    std::vector<FieldDefinition> parseFieldDefinitions() {
        ParserCore::Nesting nesting(p_);
        std::vector<FieldDefinition> fields;
        p_.expect(TokenKind::BraceL);
        do {
            FieldDefinition field;
            field.location = p_.token().location;
            field.description = parseDescription();
            field.name = p_.parseName();
            if (p_.peek(TokenKind::ParenL))
                field.arguments = parseInputValues(TokenKind::ParenL, TokenKind::ParenR);
            p_.expect(TokenKind::Colon);
            field.type = p_.parseTypeRef();
            field.directives = p_.parseDirectives(true);
            fields.push_back(std::move(field));
        } while (!p_.skip(TokenKind::BraceR));
        return fields;
    }

    // Shared by field and directive arguments, in parentheses, and by input-object fields, in
    // braces; the caller passes the delimiters.
    std::vector<InputValueDefinition> parseInputValues(TokenKind open, TokenKind close) {
        ParserCore::Nesting nesting(p_);
        std::vector<InputValueDefinition> values;
        p_.expect(open);
        do {
            InputValueDefinition value;
            value.location = p_.token().location;
            value.description = parseDescription();
            value.name = p_.parseName();
            p_.expect(TokenKind::Colon);
            value.type = p_.parseTypeRef();
            // The default value is only parsed here; whether it fits the declared type is not
            // checked in this parser.
            if (p_.skip(TokenKind::Equals))
                value.defaultValue = p_.parseValue(true);
            value.directives = p_.parseDirectives(true);
            values.push_back(std::move(value));
        } while (!p_.skip(close));
        return values;
    }

    std::vector<EnumValueDefinition> parseEnumValues() {
        ParserCore::Nesting nesting(p_);
        std::vector<EnumValueDefinition> values;
        p_.expect(TokenKind::BraceL);
        do {
            EnumValueDefinition value;
            value.location = p_.token().location;
            value.description = parseDescription();
            // true, false and null would otherwise pass as names, so they are rejected before
            // parseName.
            if (p_.peekKeyword(u"true") || p_.peekKeyword(u"false") || p_.peekKeyword(u"null"))
                p_.fail(p_.token().location,
                        QStringLiteral("%1 is reserved and cannot be used for an enum value.").arg(p_.tokenText().toString()));
            value.name = p_.parseName();
            value.directives = p_.parseDirectives(true);
            values.push_back(std::move(value));
        } while (!p_.skip(TokenKind::BraceR));
        return values;
    }

    // A reference to the core, which must outlive this parser and holds the token position.
    ParserCore& p_;
};

} // namespace

// Entry point for SDL, which runs the shared parseDefinitions template with SdlParser and
// TypeSystemDocument.
ParseResult<TypeSystemDocument> parseTypeSystem(QStringView source, const ParseLimits& limits) {
    return parseDefinitions<SdlParser, TypeSystemDocument>(source, limits);
}

} // namespace vl::gql
