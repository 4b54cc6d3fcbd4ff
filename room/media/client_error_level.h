#pragma once
// How loudly an error of the media client is logged. Leaving the room (an explicit leave, a room
// change, the lost timeout, closing the window) closes the publisher's data channel, which the
// client reports as "publisher data channel … closed unexpectedly": within 10 s after this
// application started leaving that is expected and logged at debug level. Outside a leave, and
// for every other message, it stays an error.
#include <QString>
#include <QtGlobal>
#include <optional>

namespace vl::room {

enum class ClientErrorLevel { Debug, Error };

ClientErrorLevel clientErrorLevel(const QString& message, std::optional<qint64> leaveStartedMs, qint64 nowMs);

} // namespace vl::room
