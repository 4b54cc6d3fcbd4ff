/*
 * Wraps a command so that, when a result's error classifies as Server, its callback gets a copy of
 * the result with serverFlag set; every other result passes through as it came.
 */
#include "app/api/server_flagged.h"

namespace vl::api {

Command serverFlagged(Command command) {
    return [command = std::move(command)](ApiDone done) {
        command([done = std::move(done)](const ApiResult& result) {
            if (result.error && classifyError(*result.error).kind == ErrorClass::Server) {
                ApiResult flagged = result;
                flagged.error->serverFlag = true;
                return done(flagged);
            }
            done(result);
        });
    };
}

} // namespace vl::api
