/*
 * Turns a school code, username and optional device key into an account id and session token
 * digests, then ends or back-dates those sessions in the store. Selection comes first, since the
 * other two functions act only on the digests it returns.
 */
#include "devserver/control/session_admin.h"

#include "devserver/domain/secret_tokens.h"

namespace vl::devserver {

SelectedSessions selectSessions(const dev::SchoolStore& store, const SessionSelector& selector) {
    QString code = selector.schoolCode.trimmed().toLower();
    // An empty code falls back to the store's only school; with zero or several schools nothing is
    // selected.
    if (code.isEmpty()) {
        const auto schools = store.schools();
        if (schools.size() != 1) return {};
        code = schools.front()->code;
    }
    const dev::Account* account = store.accountByUsername(code, selector.username.trimmed().toLower());
    if (!account) return {};
    SelectedSessions out{account->id, {}};
    if (!selector.deviceKey.isEmpty()) {
        // The device key is digested before lookup, and a session found on another account's
        // machine is dropped, leaving an empty list.
        const dev::Session* session = store.sessionOnDevice(dev::secretDigest(selector.deviceKey));
        if (session && session->accountId == account->id) out.digests.push_back(session->tokenDigest);
        return out;
    }
    for (const dev::Session* session : store.sessionsOf(account->id)) out.digests.push_back(session->tokenDigest);
    return out;
}

int revokeSessions(dev::SchoolStore& store, const SelectedSessions& sessions, dev::SignedOutReason reason,
                   qint64 nowMs) {
    int ended = 0;
    for (const QByteArray& digest : sessions.digests) ended += store.endSession(digest, reason, nowMs) ? 1 : 0;
    return ended;
}

int ageSessions(dev::SchoolStore& store, const SelectedSessions& sessions, qint64 nowMs, qint64 idleMs) {
    int aged = 0;
    for (const QByteArray& digest : sessions.digests) {
        if (!store.hasSession(digest)) continue;
        store.touchSession(digest, nowMs - idleMs);
        ++aged;
    }
    return aged;
}

} // namespace vl::devserver
