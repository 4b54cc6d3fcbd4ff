#pragma once
// Why a window was signed out, as the sign-in screen names it: the school API's `SignedOutReason`
// values except LOGOUT (the user signed out, no banner). One mapping for every layer that reads a
// raw reason: GraphQL answers, the session read, the control channel's close texts and notices.
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

namespace vl {

inline constexpr char kSignedOutExpired[] = "EXPIRED";

// The reasons the sign-in screen knows, upper-case wire names.
const QStringList& signedOutReasons();

// A raw reason text (enum value, lower-case metadata, WebSocket close reason), upper-cased:
// LOGOUT gives none; a known reason gives itself; anything else (SESSION_EXPIRED,
// UNAUTHENTICATED, values newer than this build) gives EXPIRED.
std::optional<QString> mapSignedOutReason(QStringView raw);

// The reason handed to the session-lost path: the mapped reason, or EXPIRED when there is none.
QString sessionLossReason(QStringView raw);

} // namespace vl
