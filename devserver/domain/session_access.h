#pragma once
// Who may follow a class session on the control channel, and who is its host there. Both are
// decided from the account's role in the session's class, never from what a connection sends.
#include "devserver/domain/school_store.h"

namespace vl::dev {

// The account teaches or assists the session's subject, or is a student of its class.
bool mayWatchSession(const SchoolStore& store, const QString& accountId, const QString& sessionId);

// The account is the main teacher of the session and its room is open at `nowMs`.
bool isSessionHost(const SchoolStore& store, const QString& accountId, const QString& sessionId, qint64 nowMs);

} // namespace vl::dev
