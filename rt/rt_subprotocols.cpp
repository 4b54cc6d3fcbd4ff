/*
 * Builds the subprotocol source: each request reads the token, then answers with the list for
 * kRtProtocol, or with no value when the read failed.
 */
#include "rt/rt_subprotocols.h"

#include "common/subprotocols.h"
#include "rt/rt_log.h"

namespace vl::rt {

SubprotocolSource rtSubprotocols(TokenReader reader) {
    return [reader = std::move(reader)](SubprotocolAnswer answer) {
        // With no reader, the source answers at once as if no token were stored.
        if (!reader) {
            answer(subprotocolsFor(QString::fromLatin1(kRtProtocol), QString()));
            return;
        }
        reader([answer](std::optional<QString> token) {
            if (!token) {
                qCWarning(lcRt) << "the session token could not be read; not connecting";
                answer(std::nullopt);
                return;
            }
            answer(subprotocolsFor(QString::fromLatin1(kRtProtocol), *token));
        });
    };
}

} // namespace vl::rt
