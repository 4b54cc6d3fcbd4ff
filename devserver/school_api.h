#pragma once
// The school API behind POST /edu/graphql: the schema, the records of the school and the
// resolvers over them.
#include "common/clock.h"
#include "common/random.h"
#include "devserver/domain/media_tokens.h"
#include "devserver/domain/school_store.h"
#include "devserver/domain/session_notices.h"
#include "devserver/domain/sign_in.h"
#include "devserver/graphql/graphql_engine.h"

#include <QString>
#include <memory>

namespace vl::devserver {

class SchoolApi {
public:
    // `demo` seeds the demo school; without it the school has no records. Times are read from `clock`.
    SchoolApi(const Clock& clock, Random& random, bool demo);

    // Starts over from the seed: the records, the sign-in limits and the engine are made anew (the
    // store object stays; references to signIn() and engine() do not survive this).
    void resetToSeed();

    // Empty when the API is ready; otherwise why the schema or the seed could not be loaded.
    const QString& error() const { return error_; }

    gql::GraphqlEngine* engine() { return engine_.get(); }
    dev::SchoolStore& store() { return store_; }
    dev::SignIn& signIn() { return *signIn_; }
    // How commands announce session changes; the control channel plugs in its sink. It survives
    // resetToSeed().
    dev::SessionNotices& notices() { return notices_; }
    // Signs media-room tokens; its key and address survive resetToSeed().
    dev::MediaTokens& media() { return media_; }

    // The compiled-in SDL of the school API.
    static QString schemaSdl();

private:
    void build();

    const Clock& clock_;
    Random& random_;
    bool demo_;
    dev::SchoolStore store_;
    dev::SessionNotices notices_;
    dev::MediaTokens media_;
    std::unique_ptr<dev::SignIn> signIn_;
    std::shared_ptr<const gql::Schema> schema_;  // parsed once
    std::unique_ptr<gql::GraphqlEngine> engine_;
    QString error_;
};

} // namespace vl::devserver
