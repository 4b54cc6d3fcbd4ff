/*
 * Builds a subprotocol source that asks the bridge for the control channel's list each time it is
 * called. It answers no list when the bridge is gone or the read fails.
 */
#include "app/bridge/rt_subprotocols_source.h"

#include "app/bridge/bridge.h"

#include <QPointer>

namespace vl::bridge {

rt::SubprotocolSource rtSubprotocolsFrom(const Bridge& bridge) {
    QPointer<const Bridge> guard(&bridge);
    return [guard](rt::SubprotocolAnswer answer) {
        // A source called after its bridge is destroyed answers no list instead of using the
        // bridge.
        if (!guard) {
            answer(std::nullopt);
            return;
        }
        guard->rtSubprotocols([answer](const Result<QStringList>& list) {
            if (!list.ok()) {
                qWarning("[rt] no subprotocol list for the control channel; not connecting");
                answer(std::nullopt);
                return;
            }
            answer(list.value);
        });
    };
}

} // namespace vl::bridge
