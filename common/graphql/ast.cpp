/*
 * Lookup helpers and type-reference transforms for the GraphQL syntax tree. Each name lookup scans
 * its vector linearly and returns a pointer into the owning node, or null when nothing matches.
 * Such pointers stay valid only while that vector is left unchanged.
 */
#include "common/graphql/ast.h"

namespace vl::gql {

const Value* Value::field(QStringView name) const {
    for (const ObjectField& f : fields)
        if (f.name == name)
            return &f.value;
    return nullptr;
}

TypeRef TypeRef::ofType() const {
    // Removing the first wrapper byte peels the outermost wrapper; a named type comes back
    // unchanged.
    TypeRef inner = *this;
    if (!inner.wrappers.isEmpty())
        inner.wrappers.remove(0, 1);
    return inner;
}

TypeRef TypeRef::nullable() const { return isNonNull() ? ofType() : *this; }

QString TypeRef::toString() const {
    QString out;
    // Opening brackets first, then the name, then closers and bangs from the innermost wrapper out.
    for (char w : wrappers)
        if (w == 'L')
            out += u'[';
    out += name;
    // Example: name ID with "NLN" first gives "[ID", then from the last byte N→"!", L→"]", N→"!",
    // giving "[ID!]!".
    for (qsizetype i = wrappers.size() - 1; i >= 0; --i)
        out += wrappers[i] == 'L' ? u']' : u'!';
    return out;
}

const Argument* Directive::argument(QStringView argName) const {
    for (const Argument& a : arguments)
        if (a.name == argName)
            return &a;
    return nullptr;
}

const Argument* Selection::argument(QStringView argName) const {
    for (const Argument& a : arguments)
        if (a.name == argName)
            return &a;
    return nullptr;
}

QString operationTypeName(OperationType type) {
    switch (type) {
    case OperationType::Query: return QStringLiteral("query");
    case OperationType::Mutation: return QStringLiteral("mutation");
    case OperationType::Subscription: return QStringLiteral("subscription");
    }
    // Reached only for a value outside the three enumerators, which gives an empty string.
    return {};
}

const VariableDefinition* OperationDefinition::variable(QStringView varName) const {
    for (const VariableDefinition& v : variables)
        if (v.name == varName)
            return &v;
    return nullptr;
}

const OperationDefinition* Document::operation(QStringView name) const {
    if (name.isEmpty())
        return operations.size() == 1 ? &operations.front() : nullptr;
    for (const OperationDefinition& op : operations)
        if (op.name == name)
            return &op;
    return nullptr;
}

const FragmentDefinition* Document::fragment(QStringView name) const {
    for (const FragmentDefinition& f : fragments)
        if (f.name == name)
            return &f;
    return nullptr;
}

FragmentMap fragmentMap(const Document& document) {
    FragmentMap map;
    map.reserve(qsizetype(document.fragments.size()));
    for (const FragmentDefinition& f : document.fragments)
        if (!map.contains(f.name))
            map.insert(f.name, &f);
    return map;
}

} // namespace vl::gql
