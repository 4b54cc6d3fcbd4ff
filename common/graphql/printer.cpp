/*
 * Turns parsed executable documents and values back into GraphQL text in pretty or compact style.
 * A Printer walks the tree recursively and appends to one output string through token, space,
 * comma and newline. In pretty style these add spaces, ", " separators and two spaces of
 * indentation per selection-set level. In compact style space, comma and newline add nothing, and
 * token inserts a single space only where adjacent tokens would otherwise merge. Each free print
 * function builds a fresh Printer for one call and takes its string; printString quotes and
 * escapes string literals.
 */
#include "common/graphql/printer.h"

#include <algorithm>

namespace vl::gql {

namespace {

// ASCII letters, digits and underscore: the characters of names and numbers, which would merge if
// two such tokens touched.
bool isWordChar(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_';
}

class Printer {
public:
    // Only printValue passes sortObjectFields; the document printers always keep object fields in
    // source order.
    Printer(PrintStyle style, bool sortObjectFields = false)
        : pretty_(style == PrintStyle::Pretty), sortObjectFields_(sortObjectFields) {}

    // Moves the output out; each print function calls it once, as its last step.
    QString take() { return std::move(out_); }

    // Prints all operations before all fragments, whatever their order in the source.
    void document(const Document& document) {
        bool first = true;
        for (const OperationDefinition& op : document.operations) {
            separateDefinitions(first);
            operation(op);
        }
        for (const FragmentDefinition& f : document.fragments) {
            separateDefinitions(first);
            fragment(f);
        }
    }

    void operation(const OperationDefinition& op) {
        // An anonymous query with no variables or directives prints as a bare selection set, so
        // {me{id}} round-trips without the query keyword. Any name, variable, directive or
        // non-query type forces the full form.
        const bool shorthand = op.type == OperationType::Query && op.name.isEmpty() && op.variables.empty() &&
                               op.directives.empty();
        if (!shorthand) {
            token(operationTypeName(op.type));
            if (!op.name.isEmpty()) {
                space();
                token(op.name);
            }
            if (!op.variables.empty()) {
                token(u"(");
                for (size_t i = 0; i < op.variables.size(); ++i) {
                    if (i > 0)
                        comma();
                    variableDefinition(op.variables[i]);
                }
                token(u")");
            }
            directives(op.directives);
            space();
        }
        selectionSet(op.selectionSet);
    }

    void fragment(const FragmentDefinition& f) {
        token(u"fragment");
        space();
        token(f.name);
        space();
        token(u"on");
        space();
        token(f.typeCondition);
        directives(f.directives);
        space();
        selectionSet(f.selectionSet);
    }

    void value(const Value& v) {
        switch (v.kind) {
        case Value::Kind::Null: token(u"null"); return;
        case Value::Kind::Boolean: token(v.boolean ? u"true" : u"false"); return;
        // The stored name has no $, so the sign is written here.
        case Value::Kind::Variable: token(u"$"); token(v.text); return;
        case Value::Kind::Int:
        case Value::Kind::Float:
        // Printed from the stored text, so numbers keep their source spelling, such as -1.5e3 or
        // 0.25E+2.
        case Value::Kind::Enum: token(v.text); return;
        case Value::Kind::String: token(printString(v.text)); return;
        case Value::Kind::List:
            token(u"[");
            for (size_t i = 0; i < v.items.size(); ++i) {
                if (i > 0)
                    comma();
                value(v.items[i]);
            }
            token(u"]");
            return;
        case Value::Kind::Object: {
            // Sorts pointers so the Values are not copied; the stable sort keeps fields with equal
            // names in their source order.
            std::vector<const ObjectField*> fields;
            fields.reserve(v.fields.size());
            for (const ObjectField& f : v.fields)
                fields.push_back(&f);
            if (sortObjectFields_)
                std::stable_sort(fields.begin(), fields.end(),
                                 [](const ObjectField* a, const ObjectField* b) { return a->name < b->name; });
            token(u"{");
            for (size_t i = 0; i < fields.size(); ++i) {
                if (i > 0)
                    comma();
                token(fields[i]->name);
                token(u":");
                space();
                value(fields[i]->value);
            }
            token(u"}");
            return;
        }
        }
    }

private:
    void separateDefinitions(bool& first) {
        // Pretty style puts a blank line between definitions; compact style adds nothing.
        if (!first)
            out_ += pretty_ ? QStringLiteral("\n\n") : QString();
        first = false;
    }

    void variableDefinition(const VariableDefinition& v) {
        token(u"$");
        token(v.name);
        token(u":");
        space();
        token(v.type.toString());
        if (v.defaultValue) {
            space();
            token(u"=");
            space();
            value(*v.defaultValue);
        }
        directives(v.directives);
    }

    void directives(const std::vector<Directive>& list) {
        for (const Directive& d : list) {
            // In compact style this adds nothing, and token adds no space before @, giving
            // me@include.
            space();
            token(u"@");
            token(d.name);
            arguments(d.arguments);
        }
    }

    void arguments(const std::vector<Argument>& args) {
        if (args.empty())
            return;
        token(u"(");
        for (size_t i = 0; i < args.size(); ++i) {
            if (i > 0)
                comma();
            token(args[i].name);
            token(u":");
            space();
            value(args[i].value);
        }
        token(u")");
    }

    // The indent is raised before the selections and lowered before the closing newline, so in
    // pretty style selections sit one level deeper than their braces.
    void selectionSet(const SelectionSet& set) {
        token(u"{");
        ++indent_;
        for (const Selection& s : set.selections) {
            newline();
            selection(s);
        }
        --indent_;
        newline();
        token(u"}");
    }

    void selection(const Selection& s) {
        switch (s.kind) {
        case Selection::Kind::Field:
            if (!s.alias.isEmpty()) {
                token(s.alias);
                token(u":");
                space();
            }
            token(s.name);
            arguments(s.arguments);
            directives(s.directives);
            // A leaf field prints no braces.
            if (!s.selectionSet.empty()) {
                space();
                selectionSet(s.selectionSet);
            }
            return;
        case Selection::Kind::FragmentSpread:
            token(u"...");
            token(s.name);
            directives(s.directives);
            return;
        case Selection::Kind::InlineFragment:
            token(u"...");
            if (!s.typeCondition.isEmpty()) {
                space();
                token(u"on");
                space();
                token(s.typeCondition);
            }
            directives(s.directives);
            space();
            selectionSet(s.selectionSet);
            return;
        }
    }

    // Appends a token; in compact style a space goes in only where two tokens would run together.
    void token(QStringView text) {
        // Spaces go between two word characters (query Q, 12 f), before a - that follows a word
        // character, between adjacent quotes, and between adjacent dots. Without the quote rule,
        // two empty strings would print as """", which reads as the start of a block string.
        if (!pretty_ && !out_.isEmpty() && !text.isEmpty()) {
            const QChar prev = out_.back();
            const QChar next = text.front();
            if ((isWordChar(prev) && (isWordChar(next) || next == u'-')) || (prev == u'"' && next == u'"') ||
                (prev == u'.' && next == u'.'))
                out_ += u' ';
        }
        out_ += text;
    }

    void space() {
        if (pretty_)
            out_ += u' ';
    }

    void comma() {
        if (pretty_)
            out_ += QStringLiteral(", ");
    }

    void newline() {
        if (!pretty_)
            return;
        out_ += u'\n';
        // Two spaces per nesting level.
        out_ += QString(indent_ * 2, u' ');
    }

    QString out_;
    bool pretty_;
    bool sortObjectFields_;
    int indent_ = 0;
};

} // namespace

QString print(const Document& document, PrintStyle style) {
    Printer printer(style);
    printer.document(document);
    return printer.take();
}

QString print(const OperationDefinition& operation, PrintStyle style) {
    Printer printer(style);
    printer.operation(operation);
    return printer.take();
}

QString print(const FragmentDefinition& fragment, PrintStyle style) {
    Printer printer(style);
    printer.fragment(fragment);
    return printer.take();
}

QString printValue(const Value& value, bool sortObjectFields) {
    Printer printer(PrintStyle::Pretty, sortObjectFields);
    printer.value(value);
    return printer.take();
}

QString printString(QStringView text) {
    QString out;
    // Plus two for the quotes; escapes can still grow the string past this.
    out.reserve(text.size() + 2);
    out += u'"';
    for (QChar c : text) {
        switch (c.unicode()) {
        case '"': out += QStringLiteral("\\\""); break;
        case '\\': out += QStringLiteral("\\\\"); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        case '\b': out += QStringLiteral("\\b"); break;
        case '\f': out += QStringLiteral("\\f"); break;
        default:
            if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F))
                out += QStringLiteral("\\u") + QString::number(c.unicode(), 16).rightJustified(4, u'0').toUpper();
            else
                out += c;
        }
    }
    out += u'"';
    return out;
}

} // namespace vl::gql
