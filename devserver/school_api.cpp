/*
 * Builds the dev school's GraphQL engine: the schema is read from a Qt resource once and kept,
 * while the sign-in service, the engine and its resolvers are built over the school store.
 * resetToSeed replaces the store and rebuilds everything except the schema. Failures are recorded
 * in error_ and not thrown.
 */
#include "devserver/school_api.h"

#include "devserver/domain/class_session_resolvers.h"
#include "devserver/domain/day_resolvers.h"
#include "devserver/domain/room_entry_resolvers.h"
#include "devserver/domain/demo_school.h"
#include "devserver/domain/signin_resolvers.h"

#include <QFile>

namespace vl::devserver {

QString SchoolApi::schemaSdl() {
    QFile file(QStringLiteral(":/velinora/devserver/schema.graphql"));
    // Returns an empty string when the resource cannot be opened.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

SchoolApi::SchoolApi(const Clock& clock, Random& random, bool demo) : clock_(clock), random_(random), demo_(demo), media_(random) {
    build();
}

// The engine and sign-in are released before the store is replaced, and the error is cleared, so
// build() starts over from an empty store.
void SchoolApi::resetToSeed() {
    engine_.reset();
    signIn_.reset();
    store_ = dev::SchoolStore();
    error_.clear();
    build();
}

void SchoolApi::build() {
    signIn_ = std::make_unique<dev::SignIn>(store_, clock_, random_);
    // Only the first build parses the schema; later rebuilds reuse it.
    if (!schema_) {
        const gql::SchemaResult loaded = gql::Schema::fromSdl(schemaSdl());
        if (!loaded.ok()) {
            error_ = QStringLiteral("the schema does not load: %1")
                         .arg(loaded.errors.empty() ? QStringLiteral("empty") : loaded.errors.front().toString());
            // On failure no engine is built and no resolvers or demo data are loaded; error_ holds
            // the first schema error, or "empty" when none was reported.
            return;
        }
        schema_ = loaded.schema;
    }
    engine_ = std::make_unique<gql::GraphqlEngine>(schema_);
    dev::registerSignInResolvers(engine_->registry(), *signIn_, store_);
    dev::registerDayResolvers(engine_->registry(), *signIn_, store_, clock_);
    // The class-session and room-entry resolvers are both given notices_.
    dev::registerClassSessionResolvers(engine_->registry(), *signIn_, store_, clock_, notices_);
    dev::registerRoomEntryResolvers(engine_->registry(), *signIn_, store_, clock_, notices_, media_);
    // The demo seed loads after the resolvers are registered; a seed error is recorded, but the
    // engine that was built stays in place.
    if (demo_) {
        const QString seedError = dev::DemoSchool::loadBuiltIn(store_, clock_, random_);
        if (!seedError.isEmpty()) error_ = QStringLiteral("the demo school does not load: %1").arg(seedError);
    }
}

} // namespace vl::devserver
