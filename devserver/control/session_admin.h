#pragma once
// What the test control does to sign-in sessions: end them with a reason (the machine's next
// request learns it), or age them past the idle limit so that they expire on their next use.
#include "devserver/domain/school_store.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace vl::devserver {

// Whose sessions: every machine of the account, or only the one with `deviceKey`.
struct SessionSelector {
    QString schoolCode;  // may be empty when the store holds a single school
    QString username;
    QString deviceKey;   // empty: every machine of the account
};

struct SelectedSessions {
    QString accountId;                // empty when no such account
    std::vector<QByteArray> digests;  // token digests of the selected sessions
};

SelectedSessions selectSessions(const dev::SchoolStore& store, const SessionSelector& selector);

// Ends the selected sessions, noting `reason` for their machines. Returns how many ended.
int revokeSessions(dev::SchoolStore& store, const SelectedSessions& sessions, dev::SignedOutReason reason,
                   qint64 nowMs);

// Marks the selected sessions as last used `idleMs` ago, so the next request with them finds
// them expired. Returns how many.
int ageSessions(dev::SchoolStore& store, const SelectedSessions& sessions, qint64 nowMs, qint64 idleMs);

} // namespace vl::devserver
