#pragma once
// What the school office does to an account, with the sign-outs each action causes.
#include "devserver/domain/school_store.h"

namespace vl::dev {

// Locks the account: its tickets are dropped and its machines signed out (LOCKED).
bool lockAccount(SchoolStore& store, const QString& accountId, qint64 nowMs);

// Prints a new slip: the account must set a personal password again; its tickets are dropped and
// its machines signed out (PASSWORD_RESET).
bool resetPassword(SchoolStore& store, const QString& accountId, const QString& slipPassword, qint64 nowMs);

// Sets how many machines the account may have open; the least recently used ones beyond the new
// limit are signed out (POLICY_REDUCED). Returns how many were signed out, or -1 without such account.
int setDeviceLimit(SchoolStore& store, const QString& accountId, int maxDevices, qint64 nowMs);

} // namespace vl::dev
