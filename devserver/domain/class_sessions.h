#pragma once
// What teachers changed in live class sessions: the room lock, the microphone policy and its
// version, who sees star counts, an early end. A session that nobody changed has no entry and reads as the defaults.
#include <QHash>
#include <QString>
#include <optional>

namespace vl::dev {

enum class MicPolicy { Open, Locked };
enum class EndedReason { Auto, NextSession, Teacher };
// Whose star counts students see: everyone's, only their own, or none.
enum class StarVisibility { All, Off, Self };

QString enumName(MicPolicy value);
QString enumName(EndedReason value);
QString enumName(StarVisibility value);
std::optional<MicPolicy> parseMicPolicy(const QString& name);

struct ClassSessionState {
    bool roomLocked = false;
    MicPolicy micPolicy = MicPolicy::Open;
    int micPolicyVersion = 0;  // grows with every change of the policy
    std::optional<qint64> endedAtMs;  // ended before its closing time
    std::optional<EndedReason> endedReason;
    StarVisibility starVisibility = StarVisibility::Self;
};

class ClassSessionBook {
public:
    // The session's state; the defaults when nobody changed it.
    ClassSessionState state(const QString& sessionId) const { return states_.value(sessionId); }

    // Both return true when the value changed. A new policy bumps the version; the same one does not.
    bool setRoomLocked(const QString& sessionId, bool locked);
    bool setMicPolicy(const QString& sessionId, MicPolicy policy);
    bool setStarVisibility(const QString& sessionId, StarVisibility visibility);
    // Ends the session at `atMs` (first end wins). False when it had already ended.
    bool end(const QString& sessionId, qint64 atMs, EndedReason reason);

private:
    QHash<QString, ClassSessionState> states_;
};

} // namespace vl::dev
