#include "rt/rt_subprotocols.h"

#include "app/bridge/subprotocols.h"
#include "rt/rt_log.h"

namespace vl::rt {

SubprotocolSource rtSubprotocols(TokenReader reader) {
    return [reader = std::move(reader)](SubprotocolAnswer answer) {
        if (!reader) {
            answer(bridge::subprotocolsFor(QString::fromLatin1(bridge::kRtProtocol), QString()));
            return;
        }
        reader([answer](std::optional<QString> token) {
            if (!token) {
                qCWarning(lcRt) << "the session token could not be read; not connecting";
                answer(std::nullopt);
                return;
            }
            answer(bridge::subprotocolsFor(QString::fromLatin1(bridge::kRtProtocol), *token));
        });
    };
}

} // namespace vl::rt
