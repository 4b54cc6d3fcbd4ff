/*
 * Pure functions over a Perm snapshot: the write check, the picker actions that each build a full
 * PermChange from the current set, the select-all box state and a student's mode. None of them
 * modify the Perm passed in; each returns a new value.
 */
#include "board/model/permission.h"

namespace vl::board {

bool canStudentWrite(const Perm& perm, const QString& uid)
{
    // The empty check matters because an empty stage means nobody is at the board, and an empty
    // uid would otherwise match it.
    return !uid.isEmpty() && (perm.writers.count(uid) > 0 || perm.stage == uid);
}

PermChange tickStudent(const Perm& perm, const QString& uid, bool on)
{
    // Starts from the current set and flag; the delta lists hold only the one ticked uid, even
    // when the tick changes nothing in the set.
    PermChange change{perm.writers, perm.autoWrite, {}, {}};
    if (on) {
        change.writers.insert(uid);
        change.add = {uid};
    } else {
        change.writers.erase(uid);
        change.remove = {uid};
    }
    return change;
}

PermChange selectAll(const Perm& perm, const QStringList& listed, bool filtered)
{
    // Bulk actions report no delta, only the full set; an unfiltered select-all also turns
    // autoWrite on, so students who join later may write.
    PermChange change{perm.writers, filtered ? perm.autoWrite : true, {}, {}};
    for (const QString& uid : listed)
        change.writers.insert(uid);
    return change;
}

PermChange clearAll(const Perm& perm, const QStringList& listed, bool filtered)
{
    // Without a filter, the listed students and the current set are ignored and everything is
    // cleared.
    if (!filtered)
        return PermChange{{}, false, {}, {}};
    PermChange change{perm.writers, perm.autoWrite, {}, {}};
    for (const QString& uid : listed)
        change.writers.erase(uid);
    return change;
}

PermChange onlyStudent(const QString& uid)
{
    return PermChange{{uid}, false, {}, {}};
}

SelectAllState selectAllState(const Perm& perm, const QStringList& listed)
{
    int writing = 0;
    for (const QString& uid : listed)
        writing += perm.writers.count(uid) > 0 ? 1 : 0;
    // An empty list counts zero writers and so reads None.
    if (writing == 0)
        return SelectAllState::None;
    return writing == listed.size() ? SelectAllState::All : SelectAllState::Some;
}

StudentMode studentMode(const Perm& perm, const QString& uid, std::optional<int> studentTotal,
    bool connectionCanWrite)
{
    // Checked before connectionCanWrite, so the student at the board stays OnBoard even on a
    // read-only connection; the empty check keeps an empty uid from matching an empty stage.
    if (!perm.stage.isEmpty() && perm.stage == uid)
        return StudentMode::OnBoard;
    if (!canStudentWrite(perm, uid) || !connectionCanWrite)
        return StudentMode::ReadOnly;
    // writers may hold absent students, so its size is compared with >=; e.g. two writers with a
    // total of 2 gives All, a total of 3 gives Granted, and an unknown or zero total never gives
    // All.
    if (studentTotal && *studentTotal > 0 && static_cast<int>(perm.writers.size()) >= *studentTotal)
        return StudentMode::All;
    return StudentMode::Granted;
}

} // namespace vl::board
