/*
 * Applies office actions to one account in a SchoolStore, each returning a failure value when the
 * id is unknown. Locking and resetting change the account, remove its tickets and then end all its
 * sessions with a reason stamped at nowMs. setDeviceLimit keeps the most recently used devices up
 * to the limit and ends only the sessions on the others.
 */
#include "devserver/domain/account_admin.h"

#include "devserver/domain/password_hash.h"

#include <algorithm>

namespace vl::dev {

bool lockAccount(SchoolStore& store, const QString& accountId, qint64 nowMs) {
    Account* account = store.mutableAccount(accountId);
    if (!account) return false;
    account->locked = true;
    store.removeTicketsOf(accountId);
    store.endSessionsOf(accountId, SignedOutReason::Locked, nowMs);
    return true;
}

bool resetPassword(SchoolStore& store, const QString& accountId, const QString& slipPassword, qint64 nowMs) {
    Account* account = store.mutableAccount(accountId);
    if (!account) return false;
    // The slip password is stored only as its hash, and mustChangePassword forces a new personal
    // password at the next sign-in.
    account->passwordHash = hashPassword(slipPassword);
    account->mustChangePassword = true;
    store.removeTicketsOf(accountId);
    store.endSessionsOf(accountId, SignedOutReason::PasswordReset, nowMs);
    return true;
}

int setDeviceLimit(SchoolStore& store, const QString& accountId, int maxDevices, qint64 nowMs) {
    Account* account = store.mutableAccount(accountId);
    if (!account) return -1;
    // Limits below 1 become 1; the limit actually applied is what maxDevicesOf returns for the
    // updated account.
    account->maxDevices = std::max(1, maxDevices);
    const int limit = store.maxDevicesOf(*account);
    const auto devices = store.devicesOf(accountId);  // most recently used first
    QStringList beyond;
    // With a limit of 2 and devices [d1, d2, d3, d4], newest first, d3 and d4 fall beyond the
    // limit and their sessions end.
    for (std::size_t i = std::size_t(limit); i < devices.size(); ++i) beyond.append(devices[i]->id);
    QList<QByteArray> ending;  // collected first: ending a session moves the others in memory
    for (const Session* session : store.sessionsOf(accountId))
        if (beyond.contains(session->deviceId)) ending.append(session->tokenDigest);
    int ended = 0;
    // Only sessions that endSession reports as ended are counted, so the result can be smaller
    // than the number of digests collected.
    for (const QByteArray& digest : ending)
        if (store.endSession(digest, SignedOutReason::PolicyReduced, nowMs)) ++ended;
    return ended;
}

} // namespace vl::dev
