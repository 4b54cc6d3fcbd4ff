#pragma once
// Field resolvers by (type, field), type resolvers for interfaces and unions, and coercions for
// custom scalars. Fields without a resolver read their value from the parent object by name,
// except root fields, which answer UNAVAILABLE until something is registered for them.
#include "devserver/graphql/resolver.h"

#include <QHash>
#include <QStringList>

namespace vl::gql {

class ResolverRegistry {
public:
    void add(const QString& type, const QString& field, Resolver resolver);
    void setTypeResolver(const QString& abstractType, TypeResolver resolver);
    void setScalar(const QString& scalar, ScalarCoercion coercion);

    const Resolver* resolver(const QString& type, const QString& field) const;
    const TypeResolver* typeResolver(const QString& abstractType) const;
    const ScalarCoercion* scalar(const QString& name) const;

    // Registrations that match nothing in `schema` ("Type.field", "Type", "scalar Name"), for a
    // start-up check that the resolvers and the SDL agree.
    QStringList unknownRegistrations(const Schema& schema) const;

private:
    QHash<QString, QHash<QString, Resolver>> resolvers_;
    QHash<QString, TypeResolver> typeResolvers_;
    QHash<QString, ScalarCoercion> scalars_;
};

} // namespace vl::gql
