/*
 * Only the first location is checked: if its line is not positive, the bare message is returned
 * even when later locations exist.
 */
#include "common/graphql/error.h"

namespace vl::gql {

QString Error::toString() const {
    if (locations.empty() || !locations.front().valid())
        return message;
    return QStringLiteral("%1:%2: %3").arg(locations.front().line).arg(locations.front().column).arg(message);
}

} // namespace vl::gql
