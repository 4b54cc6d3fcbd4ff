#pragma once
// What happened in class sessions: who was in the room when (attendance intervals) and the stars
// students were given. The live room records these as they happen; the demo seed records them for
// lessons already held. Records, summaries and the activities snapshot are read from here only.
#include <QHash>
#include <QString>
#include <optional>
#include <vector>

namespace vl::dev {

enum class StarReason { DidWell, HelpedPeer, Improved, QuizFull, SpokeWell };
QString enumName(StarReason value);
std::optional<StarReason> parseStarReason(const QString& name);

// Why a stay in the room ended: the connection was lost, the session ended, a teacher removed the
// student, or the person left.
enum class LeftReason { Dropped, Ended, Kicked, Left };
QString enumName(LeftReason value);

// Stars one student may get in one session.
inline constexpr int kStarsPerStudentMax = 10;

// One stay in a session's room, from a join to the matching leave (open while still inside).
struct AttendanceInterval {
    QString accountId;
    qint64 joinedAtMs = 0;
    std::optional<qint64> leftAtMs;
    std::optional<LeftReason> leftReason;  // set with leftAtMs
};

struct StarGiven {
    QString id;
    QString studentId;
    StarReason reason = StarReason::DidWell;
    QString givenBy;  // the staff account that gave it; empty when the school gave it (a full quiz score)
    qint64 givenAtMs = 0;
};

class SessionFacts {
public:
    // `accountId` entered the session's room at `atMs`. A join while already inside keeps the stay
    // that is open (a second device, a reconnection) and returns false.
    bool recordJoin(const QString& sessionId, const QString& accountId, qint64 atMs);
    // `accountId` left the room at `atMs`; false when the account was not inside.
    bool recordLeave(const QString& sessionId, const QString& accountId, qint64 atMs,
                     LeftReason reason = LeftReason::Left);
    // Gives `studentId` a star; none when the student already has kStarsPerStudentMax in the session.
    // The caller checks that the student belongs to the session's class.
    std::optional<StarGiven> giveStar(const QString& sessionId, const QString& studentId, StarReason reason,
                                      const QString& givenBy, qint64 atMs);

    // Every stay of the session, in the order the joins were recorded.
    const std::vector<AttendanceInterval>& intervals(const QString& sessionId) const;
    // The stays of one account, in order.
    std::vector<AttendanceInterval> intervalsOf(const QString& sessionId, const QString& accountId) const;
    bool joined(const QString& sessionId, const QString& accountId) const;
    // Every star of the session, in the order given.
    const std::vector<StarGiven>& stars(const QString& sessionId) const;
    int starsOf(const QString& sessionId, const QString& studentId) const;

private:
    struct Session {
        std::vector<AttendanceInterval> intervals;
        std::vector<StarGiven> stars;
    };
    QHash<QString, Session> sessions_;
    int nextStar_ = 1;
};

} // namespace vl::dev
