/*
 * Keeps the per-session changes staff make in a live class session and maps its enums to and from
 * their GraphQL names. Each setter writes one field of a session's state and returns true only
 * when the stored value really differed, which is what callers use to decide whether to publish a
 * notice.
 */
#include "devserver/domain/class_sessions.h"

namespace vl::dev {

// Any value other than Locked maps to OPEN.
QString enumName(MicPolicy value) {
    return value == MicPolicy::Locked ? QStringLiteral("LOCKED") : QStringLiteral("OPEN");
}

QString enumName(EndedReason value) {
    switch (value) {
    case EndedReason::Auto: return QStringLiteral("AUTO");
    case EndedReason::NextSession: return QStringLiteral("NEXT_SESSION");
    case EndedReason::Teacher: return QStringLiteral("TEACHER");
    }
    // Reached only for a value outside the enum, which yields an empty string.
    return {};
}

QString enumName(StarVisibility value) {
    switch (value) {
    case StarVisibility::All: return QStringLiteral("ALL");
    case StarVisibility::Off: return QStringLiteral("OFF");
    case StarVisibility::Self: return QStringLiteral("SELF");
    }
    return {};
}

// Only the exact upper-case names are accepted; anything else, including lower case or an empty
// string, is nullopt.
std::optional<MicPolicy> parseMicPolicy(const QString& name) {
    if (name == QLatin1String("OPEN")) return MicPolicy::Open;
    if (name == QLatin1String("LOCKED")) return MicPolicy::Locked;
    return std::nullopt;
}

bool ClassSessionBook::setRoomLocked(const QString& sessionId, bool locked) {
    // Indexing with [] inserts a default state for an unseen id, so even a call that changes
    // nothing leaves an entry behind.
    ClassSessionState& state = states_[sessionId];
    if (state.roomLocked == locked) return false;
    state.roomLocked = locked;
    return true;
}

bool ClassSessionBook::setMicPolicy(const QString& sessionId, MicPolicy policy) {
    ClassSessionState& state = states_[sessionId];
    if (state.micPolicy == policy) return false;
    state.micPolicy = policy;
    // The version counts real changes only. For example, Open→Locked gives 1, Locked again stays
    // 1, and back to Open gives 2.
    ++state.micPolicyVersion;
    return true;
}

bool ClassSessionBook::setStarVisibility(const QString& sessionId, StarVisibility visibility) {
    ClassSessionState& state = states_[sessionId];
    if (state.starVisibility == visibility) return false;
    state.starVisibility = visibility;
    return true;
}

bool ClassSessionBook::end(const QString& sessionId, qint64 atMs, EndedReason reason) {
    ClassSessionState& state = states_[sessionId];
    // The first end wins: a later call keeps the original time and reason and returns false.
    if (state.endedAtMs) return false;
    state.endedAtMs = atMs;
    state.endedReason = reason;
    return true;
}

} // namespace vl::dev
