#include "devserver/school_api.h"

#include "devserver/domain/demo_school.h"
#include "devserver/domain/signin_resolvers.h"

#include <QFile>

namespace vl::devserver {

QString SchoolApi::schemaSdl() {
    QFile file(QStringLiteral(":/velinora/devserver/schema.graphql"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

SchoolApi::SchoolApi(const Clock& clock, Random& random, bool demo)
    : signIn_(std::make_unique<dev::SignIn>(store_, clock, random)) {
    const gql::SchemaResult schema = gql::Schema::fromSdl(schemaSdl());
    if (!schema.ok()) {
        error_ = QStringLiteral("the schema does not load: %1")
                     .arg(schema.errors.empty() ? QStringLiteral("empty") : schema.errors.front().toString());
        return;
    }
    engine_ = std::make_unique<gql::GraphqlEngine>(schema.schema);
    dev::registerSignInResolvers(engine_->registry(), *signIn_, store_);
    if (demo) {
        const QString seedError = dev::DemoSchool::loadBuiltIn(store_, clock, random);
        if (!seedError.isEmpty()) error_ = QStringLiteral("the demo school does not load: %1").arg(seedError);
    }
}

} // namespace vl::devserver
