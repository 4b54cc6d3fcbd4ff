/*
 * Stores field resolvers, type resolvers and scalar coercions in hashes keyed by name, and looks
 * them up. Each lookup returns a pointer into a hash, or null when the key is absent. Registering
 * the same key again replaces the earlier entry, because insert overwrites. A returned pointer
 * stays valid only until the registry changes, since inserting may rehash.
 */
#include "devserver/graphql/resolver_registry.h"

namespace vl::gql {

void ResolverRegistry::add(const QString& type, const QString& field, Resolver resolver) {
    // operator[] creates the inner hash the first time a type is seen.
    resolvers_[type].insert(field, std::move(resolver));
}

void ResolverRegistry::setTypeResolver(const QString& abstractType, TypeResolver resolver) {
    typeResolvers_.insert(abstractType, std::move(resolver));
}

void ResolverRegistry::setScalar(const QString& scalar, ScalarCoercion coercion) {
    scalars_.insert(scalar, std::move(coercion));
}

const Resolver* ResolverRegistry::resolver(const QString& type, const QString& field) const {
    // constFind is used so that a miss inserts nothing.
    const auto byType = resolvers_.constFind(type);
    if (byType == resolvers_.constEnd())
        return nullptr;
    const auto it = byType->constFind(field);
    return it == byType->constEnd() ? nullptr : &it.value();
}

const TypeResolver* ResolverRegistry::typeResolver(const QString& abstractType) const {
    const auto it = typeResolvers_.constFind(abstractType);
    return it == typeResolvers_.constEnd() ? nullptr : &it.value();
}

const ScalarCoercion* ResolverRegistry::scalar(const QString& name) const {
    const auto it = scalars_.constFind(name);
    return it == scalars_.constEnd() ? nullptr : &it.value();
}

// Lists field registrations whose type or field is missing, type resolvers whose type is missing
// or not abstract, and scalars that are missing, not scalars or built in. For example, a coercion
// set for Int would appear as "scalar Int". Sorting makes the output independent of hash order.
QStringList ResolverRegistry::unknownRegistrations(const Schema& schema) const {
    QStringList unknown;
    for (auto byType = resolvers_.constBegin(); byType != resolvers_.constEnd(); ++byType) {
        // type may be null, in which case every field registered for it is listed.
        const Schema::Type* type = schema.type(byType.key());
        for (auto it = byType->constBegin(); it != byType->constEnd(); ++it)
            if (!type || !type->field(it.key()))
                unknown << byType.key() + u'.' + it.key();
    }
    for (auto it = typeResolvers_.constBegin(); it != typeResolvers_.constEnd(); ++it) {
        const Schema::Type* type = schema.type(it.key());
        if (!type || !type->isAbstract())
            unknown << it.key();
    }
    for (auto it = scalars_.constBegin(); it != scalars_.constEnd(); ++it) {
        const Schema::Type* type = schema.type(it.key());
        if (!type || type->kind != TypeKind::Scalar || type->builtin)
            unknown << QStringLiteral("scalar ") + it.key();
    }
    unknown.sort();
    return unknown;
}

} // namespace vl::gql
