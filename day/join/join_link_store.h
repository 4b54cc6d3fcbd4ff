#pragma once
// The join link of one window: the token waiting to be redeemed, the link session this window
// entered, and how that session ended. It lives in the window's in-memory storage only (never on
// disk, so a shared computer keeps no link) as a JSON text, and every read checks the stored copy:
// unreadable text gives no link, a target without a subject name drops `entered`, an end with an
// unknown reason drops `ended`. The store keeps no copy of its own: every window session (and the
// join screen) reads the same stored value.
#include <QJsonObject>
#include <functional>
#include <QString>
#include <optional>

namespace vl::frame { class WindowStorage; struct JoinLinkHooks; }

namespace vl::day {

inline constexpr char kJoinLinkKey[] = "velinora.edu.joinLink";

enum class JoinRole { Teacher, Assistant, Student };
enum class JoinSignedOutReason { SessionEnded, SessionCancelled };

// The session a link points to (times are ISO-8601 texts as the server sent them).
struct JoinTarget {
    JoinRole role = JoinRole::Teacher;
    QString title;
    QString subjectName;
    QString className;
    QString schoolName;
    std::optional<QString> channelName;
    QString startsAt;
    QString endsAt;
    QString opensAt;
    bool operator==(const JoinTarget&) const = default;
};

struct JoinEntered {
    QString sessionId;
    QString subjectId;
    JoinTarget target;
    bool operator==(const JoinEntered&) const = default;
};

struct JoinEnded {
    JoinSignedOutReason reason = JoinSignedOutReason::SessionEnded;
    QString at;  // when this computer learned it; may be empty
    bool byMe = false;
    bool operator==(const JoinEnded&) const = default;
};

struct JoinLink {
    std::optional<QString> token;
    bool appTried = false;
    std::optional<JoinEntered> entered;
    bool endingByMe = false;
    std::optional<JoinEnded> ended;
    bool operator==(const JoinLink&) const = default;
};

// Wire names ("TEACHER", "SESSION_ENDED"); nullopt for anything else.
std::optional<JoinRole> joinRoleFromName(const QString& name);
QString joinRoleName(JoinRole role);
std::optional<JoinSignedOutReason> signedOutReasonFromName(const QString& name);
QString signedOutReasonName(JoinSignedOutReason reason);

QJsonObject joinTargetToJson(const JoinTarget& target);
// A target with a text `subjectName`; each other field taken when it is a text, an unknown role
// reads as a student. Nullopt when the subject name is missing.
std::optional<JoinTarget> joinTargetFromJson(const QJsonObject& json);

QString joinLinkToText(const JoinLink& link);
// The checked link of a stored text; nullopt when the text is not a JSON object.
std::optional<JoinLink> joinLinkFromText(const QString& text);

class JoinLinkStore {
public:
    explicit JoinLinkStore(frame::WindowStorage& storage);

    std::optional<JoinLink> link() const;

    // A new link: token set, everything else back to its start.
    void open(const QString& token);
    // Merges the given fields into the current link; no link: nothing.
    void patch(const std::function<void(JoinLink&)>& change);
    // The link was redeemed: the token is dropped, the entered session kept for the end screen.
    void enter(const JoinEntered& entered);
    // The link session ended: the entered session is kept, `byMe` is whether this window's own
    // end request was in flight.
    void end(JoinSignedOutReason reason, const QString& at);
    // Ends the link session unless an end is already stored (the first wording stays).
    void endOnce(JoinSignedOutReason reason, const QString& at);
    // Removes the link.
    void clear();

    bool isLinkSession(const QString& sessionId) const;
    void markEndingByMe(bool ending);

    // The router's intake hooks over this storage.
    static frame::JoinLinkHooks routerHooks(frame::WindowStorage& storage);

private:
    void write(const JoinLink& link);
    frame::WindowStorage& storage_;
};

} // namespace vl::day
