#pragma once
// Who is in which class session's room and who waits at its door. One account is in a room on one
// machine at a time: joining from another machine either stops at the other device or, when asked,
// takes the place of the machine already inside. Students wait in the lobby until staff admit them.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <optional>
#include <vector>

namespace vl::dev {

enum class LobbyReason { First, LeftFocus, OtherDevice, Rejoin };
enum class LobbyStatus { Admitted, Expired, Left, Used, Waiting };

QString enumName(LobbyReason value);
QString enumName(LobbyStatus value);
std::optional<LobbyReason> parseLobbyReason(const QString& name);

// An account's place in a room, held by one machine.
struct RoomJoin {
    QString accountId;
    QByteArray deviceKeyDigest;
    QByteArray sessionTokenDigest;  // the sign-in session that joined
    QString deviceLabel;
    qint64 joinedAtMs = 0;
};

struct LobbyEntry {
    QString id;
    QString sessionId;
    QString accountId;
    QString fullName;  // the name shown (scripted visitors have no account record)
    QString deviceLabel;
    LobbyReason reason = LobbyReason::First;
    LobbyStatus status = LobbyStatus::Waiting;
    qint64 requestedAtMs = 0;
    std::optional<qint64> leftAtMs;  // with LEFT_FOCUS: when the student quit the focused screen
};

class RoomBook {
public:
    // The account's place in the session's room, if it holds one.
    const RoomJoin* joinOf(const QString& sessionId, const QString& accountId) const;
    // Puts `join` in the room; returns the place it took over from another machine, if any.
    std::optional<RoomJoin> enter(const QString& sessionId, RoomJoin join);
    bool leave(const QString& sessionId, const QString& accountId);
    int joinedCount(const QString& sessionId) const;

    // Adds a waiting entry (numbered "lb-<n>"; without an account, a visitor "visitor-lb-<n>") and
    // returns it.
    const LobbyEntry& knock(LobbyEntry entry);
    const LobbyEntry* entry(const QString& entryId) const;
    // The account's waiting (or admitted, not yet used) entry in the session.
    LobbyEntry* openEntryOf(const QString& sessionId, const QString& accountId);
    // The session's entries with `status`, oldest first.
    std::vector<const LobbyEntry*> entries(const QString& sessionId, LobbyStatus status) const;
    // Moves a waiting entry of the session to `status`; false when it is not waiting there.
    bool settle(const QString& sessionId, const QString& entryId, LobbyStatus status);
    void setStatus(const QString& entryId, LobbyStatus status);

private:
    QHash<QString, std::vector<RoomJoin>> joins_;
    std::vector<LobbyEntry> lobby_;
    int nextEntry_ = 1;
};

} // namespace vl::dev
