/*
 * Keeps the attendance stays and the stars of each session id in one hash; a session's entry is
 * created on its first write. A join adds an open stay, a leave closes that account's first open
 * stay, and giveStar adds a star under a per-student cap. Star ids come from one counter shared by
 * all sessions. Readers return shared empty vectors for unknown sessions, so reading never adds an
 * entry.
 */
#include "devserver/domain/session_facts.h"

#include <algorithm>
#include <array>
#include <utility>

namespace vl::dev {
namespace {

// One table serves both enumName and parseStarReason, so each direction maps back to the other and
// a wire name is written in one place only.
constexpr std::array<std::pair<StarReason, const char*>, 5> kStarReasons{{
    {StarReason::DidWell, "DID_WELL"},
    {StarReason::HelpedPeer, "HELPED_PEER"},
    {StarReason::Improved, "IMPROVED"},
    {StarReason::QuizFull, "QUIZ_FULL"},
    {StarReason::SpokeWell, "SPOKE_WELL"},
}};

} // namespace

QString enumName(StarReason value) {
    // A value not in the table gets an empty string.
    for (const auto& [reason, name] : kStarReasons)
        if (reason == value) return QString::fromLatin1(name);
    return {};
}

QString enumName(LeftReason value) {
    switch (value) {
    case LeftReason::Dropped: return QStringLiteral("DROPPED");
    case LeftReason::Ended: return QStringLiteral("ENDED");
    case LeftReason::Kicked: return QStringLiteral("KICKED");
    case LeftReason::Left: return QStringLiteral("LEFT");
    }
    return {};
}

std::optional<StarReason> parseStarReason(const QString& name) {
    for (const auto& [reason, wire] : kStarReasons)
        if (name == QLatin1String(wire)) return reason;
    return std::nullopt;
}

bool SessionFacts::recordJoin(const QString& sessionId, const QString& accountId, qint64 atMs) {
    std::vector<AttendanceInterval>& intervals = sessions_[sessionId].intervals;
    const bool inside = std::any_of(intervals.begin(), intervals.end(), [&](const AttendanceInterval& i) {
        return i.accountId == accountId && !i.leftAtMs;
    });
    // This check keeps at most one open stay per account in a session, and recordLeave relies on
    // that when it closes the first open stay it finds.
    if (inside) return false;
    intervals.push_back({accountId, atMs, std::nullopt, std::nullopt});
    return true;
}

bool SessionFacts::recordLeave(const QString& sessionId, const QString& accountId, qint64 atMs, LeftReason reason) {
    const auto session = sessions_.find(sessionId);
    // Uses find rather than indexing, so a leave from an unknown session adds nothing.
    if (session == sessions_.end()) return false;
    for (AttendanceInterval& interval : session->intervals) {
        if (interval.accountId != accountId || interval.leftAtMs) continue;
        // A leave stamped before its join is clamped to the join time. Example: joined at 100 and
        // left at 90 records a leave at 100.
        interval.leftAtMs = std::max(atMs, interval.joinedAtMs);
        interval.leftReason = reason;
        return true;
    }
    return false;
}

std::optional<StarGiven> SessionFacts::giveStar(const QString& sessionId, const QString& studentId, StarReason reason,
                                                const QString& givenBy, qint64 atMs) {
    // The cap counts only this student's stars in this session.
    if (starsOf(sessionId, studentId) >= kStarsPerStudentMax) return std::nullopt;
    // nextStar_ is shared by all sessions, so ids are unique within this object: star-1, star-2
    // and so on.
    StarGiven star{QStringLiteral("star-%1").arg(nextStar_++), studentId, reason, givenBy, atMs};
    sessions_[sessionId].stars.push_back(star);
    return star;
}

const std::vector<AttendanceInterval>& SessionFacts::intervals(const QString& sessionId) const {
    // A static empty vector lets the returned reference stay valid for an unknown session.
    static const std::vector<AttendanceInterval> none;
    const auto session = sessions_.constFind(sessionId);
    return session == sessions_.constEnd() ? none : session->intervals;
}

std::vector<AttendanceInterval> SessionFacts::intervalsOf(const QString& sessionId, const QString& accountId) const {
    std::vector<AttendanceInterval> out;
    for (const AttendanceInterval& interval : intervals(sessionId))
        if (interval.accountId == accountId) out.push_back(interval);
    return out;
}

bool SessionFacts::joined(const QString& sessionId, const QString& accountId) const {
    const std::vector<AttendanceInterval>& all = intervals(sessionId);
    return std::any_of(all.begin(), all.end(), [&](const AttendanceInterval& i) { return i.accountId == accountId; });
}

const std::vector<StarGiven>& SessionFacts::stars(const QString& sessionId) const {
    static const std::vector<StarGiven> none;
    const auto session = sessions_.constFind(sessionId);
    return session == sessions_.constEnd() ? none : session->stars;
}

int SessionFacts::starsOf(const QString& sessionId, const QString& studentId) const {
    const std::vector<StarGiven>& all = stars(sessionId);
    return int(std::count_if(all.begin(), all.end(), [&](const StarGiven& s) { return s.studentId == studentId; }));
}

} // namespace vl::dev
