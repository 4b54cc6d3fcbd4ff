#include "rt/rt_subprotocols.h"

#include "app/bridge/bridge.h"
#include "app/bridge/subprotocols.h"
#include "rt/rt_log.h"

#include <QPointer>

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

SubprotocolSource rtSubprotocolsFrom(const bridge::Bridge& bridge) {
    QPointer<const bridge::Bridge> guard(&bridge);
    return [guard](SubprotocolAnswer answer) {
        if (!guard) {
            answer(std::nullopt);
            return;
        }
        guard->rtSubprotocols([answer](const bridge::Result<QStringList>& list) {
            if (!list.ok()) {
                qCWarning(lcRt) << "no subprotocol list for the control channel; not connecting";
                answer(std::nullopt);
                return;
            }
            answer(list.value);
        });
    };
}

} // namespace vl::rt
