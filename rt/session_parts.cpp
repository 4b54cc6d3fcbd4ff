/*
 * Maps a notice's parts array to session and board reads; anything that selects neither, a
 * non-array value included, asks for both.
 */
#include "rt/session_parts.h"

#include <QJsonArray>

namespace vl::rt {

SessionReads rtReadsOf(const QJsonValue& parts) {
    SessionReads reads;
    if (parts.isArray()) {
        for (const QJsonValue& part : parts.toArray()) {
            if (part.toString() == QLatin1String("session")) reads.session = true;
            if (part.toString() == QLatin1String("board")) reads.board = true;
        }
    }
    if (!reads.session && !reads.board) return {true, true};
    return reads;
}

} // namespace vl::rt
