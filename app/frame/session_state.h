#pragma once
// What the session read (the `ME` query) has said so far, as the routes see it.
#include <QString>
#include <optional>

namespace vl::frame {

enum class SessionPhase {
    Loading,  // the first read is in flight
    Failed,   // the read failed and nothing is cached
    Done,     // the read answered (or the cache holds an answer)
};

// The failure class of a failed read: network ("check the network") or anything else.
enum class ReadFailure { Network, Other };

struct SessionState {
    SessionPhase phase = SessionPhase::Loading;
    ReadFailure failure = ReadFailure::Other;  // Failed only
    bool viewer = false;                       // Done: a viewer exists
    std::optional<QString> signedOutReason;    // Done without a viewer: the answer's reason

    static SessionState loading() { return {}; }
    static SessionState failed(ReadFailure failure) { return {SessionPhase::Failed, failure, false, {}}; }
    static SessionState signedIn() { return {SessionPhase::Done, ReadFailure::Other, true, {}}; }
    static SessionState signedOut(std::optional<QString> reason = std::nullopt) {
        return {SessionPhase::Done, ReadFailure::Other, false, std::move(reason)};
    }

    bool operator==(const SessionState&) const = default;
};

// Whether the viewer may author quizzes; while it is being worked out the quiz screens are drawn
// (the server enforces the rule anyway).
enum class QuizAccess { Unknown, Allowed, Denied };

} // namespace vl::frame
