/*
 * Keeps two records for each class session: the accounts joined to its room, with at most one join
 * per account, and a lobby of knock entries that leave Waiting when settled or set. Lookups return
 * pointers into these containers, so they hold only until the book next changes.
 */
#include "devserver/domain/room_book.h"

#include <algorithm>

namespace vl::dev {

QString enumName(LobbyReason value) {
    switch (value) {
    case LobbyReason::First: return QStringLiteral("FIRST");
    case LobbyReason::LeftFocus: return QStringLiteral("LEFT_FOCUS");
    case LobbyReason::OtherDevice: return QStringLiteral("OTHER_DEVICE");
    case LobbyReason::Rejoin: return QStringLiteral("REJOIN");
    }
    // Reached only for a value outside the enum, which maps to an empty name.
    return {};
}

QString enumName(LobbyStatus value) {
    switch (value) {
    case LobbyStatus::Admitted: return QStringLiteral("ADMITTED");
    case LobbyStatus::Expired: return QStringLiteral("EXPIRED");
    case LobbyStatus::Left: return QStringLiteral("LEFT");
    case LobbyStatus::Used: return QStringLiteral("USED");
    case LobbyStatus::Waiting: return QStringLiteral("WAITING");
    }
    return {};
}

// Inverts enumName by trying each reason; unknown text, including empty text, gives nullopt.
std::optional<LobbyReason> parseLobbyReason(const QString& name) {
    for (LobbyReason r : {LobbyReason::First, LobbyReason::LeftFocus, LobbyReason::OtherDevice, LobbyReason::Rejoin})
        if (enumName(r) == name) return r;
    return std::nullopt;
}

const RoomJoin* RoomBook::joinOf(const QString& sessionId, const QString& accountId) const {
    const auto it = joins_.constFind(sessionId);
    if (it == joins_.constEnd()) return nullptr;
    for (const RoomJoin& join : *it)
        if (join.accountId == accountId) return &join;
    return nullptr;
}

// Replacing keeps one join per account. The old join is returned only when its device key digest
// differs from the new one; a rejoin with the same digest, or a first join, returns nullopt.
std::optional<RoomJoin> RoomBook::enter(const QString& sessionId, RoomJoin join) {
    std::vector<RoomJoin>& room = joins_[sessionId];
    for (RoomJoin& held : room) {
        if (held.accountId != join.accountId) continue;
        std::optional<RoomJoin> before;
        if (held.deviceKeyDigest != join.deviceKeyDigest) before = held;
        held = std::move(join);
        return before;
    }
    room.push_back(std::move(join));
    return std::nullopt;
}

bool RoomBook::leave(const QString& sessionId, const QString& accountId) {
    auto it = joins_.find(sessionId);
    if (it == joins_.end()) return false;
    const auto before = it->size();
    // Removes every join of the account, and returns true only if there was one.
    std::erase_if(*it, [&](const RoomJoin& j) { return j.accountId == accountId; });
    return it->size() != before;
}

// value() gives an empty list for an unknown session, so the count is 0.
int RoomBook::joinedCount(const QString& sessionId) const { return int(joins_.value(sessionId).size()); }

const LobbyEntry& RoomBook::knock(LobbyEntry entry) {
    // Each knock takes the next number for its lb-N id; the caller's id and status are
    // overwritten, and an entry without an account gets visitor- plus its id.
    entry.id = QStringLiteral("lb-%1").arg(nextEntry_++);
    entry.status = LobbyStatus::Waiting;
    if (entry.accountId.isEmpty()) entry.accountId = QStringLiteral("visitor-") + entry.id;
    lobby_.push_back(std::move(entry));
    return lobby_.back();
}

const LobbyEntry* RoomBook::entry(const QString& entryId) const {
    for (const LobbyEntry& e : lobby_)
        if (e.id == entryId) return &e;
    return nullptr;
}

// Returns the first Waiting or Admitted entry of that account in that session; Left, Used and
// Expired entries count as closed.
LobbyEntry* RoomBook::openEntryOf(const QString& sessionId, const QString& accountId) {
    for (LobbyEntry& e : lobby_)
        if (e.sessionId == sessionId && e.accountId == accountId &&
            (e.status == LobbyStatus::Waiting || e.status == LobbyStatus::Admitted))
            return &e;
    return nullptr;
}

std::vector<const LobbyEntry*> RoomBook::entries(const QString& sessionId, LobbyStatus status) const {
    std::vector<const LobbyEntry*> out;
    for (const LobbyEntry& e : lobby_)
        if (e.sessionId == sessionId && e.status == status) out.push_back(&e);
    return out;
}

// Only a Waiting entry of the same session can be settled; an unknown id, another session or an
// already settled entry returns false and changes nothing.
bool RoomBook::settle(const QString& sessionId, const QString& entryId, LobbyStatus status) {
    for (LobbyEntry& e : lobby_) {
        if (e.id != entryId) continue;
        if (e.sessionId != sessionId || e.status != LobbyStatus::Waiting) return false;
        e.status = status;
        return true;
    }
    return false;
}

// Unlike settle, this sets any status without checking the current one or the session.
void RoomBook::setStatus(const QString& entryId, LobbyStatus status) {
    for (LobbyEntry& e : lobby_)
        if (e.id == entryId) e.status = status;
}

} // namespace vl::dev
