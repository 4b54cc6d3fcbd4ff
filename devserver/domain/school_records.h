#pragma once
// The records of the school's in-memory store.
#include "devserver/domain/domain_enums.h"
#include "devserver/domain/timetable.h"

#include <QByteArray>
#include <map>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace vl::dev {

struct School {
    QString code;  // lower case, as typed on the sign-in screen
    QString name;
    QByteArray logo;  // image bytes, or empty
    QString logoMime;
    std::map<AccountKind, int> deviceLimits;  // machines open at once, per account kind

    // "/edu/school-logo/<code>?v=<version>", or empty without a logo. The version changes with the image.
    QString logoUrl() const;
};

struct Account {
    QString id;
    QString schoolCode;
    QString username;  // lower case
    QString fullName;
    AccountKind kind = AccountKind::Teacher;
    std::optional<Gender> gender;
    QStringList adminRoles;  // AdminRole names
    QByteArray passwordHash;
    bool mustChangePassword = false;  // still on the slip password
    bool locked = false;
    std::optional<int> maxDevices;  // overrides the school's limit for the kind
    QStringList childIds;           // parents: their children's account ids

    // The name used in greetings (students: two words, adults: one).
    QString givenName() const;
};

// A machine on which an account is open; it lives as long as its session.
struct Device {
    QString id;  // UUID v7: the creation time is in its first 48 bits
    QString accountId;
    QByteArray keyDigest;  // SHA-256 of the machine's device key
    DevicePlatform platform = DevicePlatform::MacOs;
    QString label;
    qint64 createdAtMs = 0;
    qint64 lastSeenAtMs = 0;
};

struct Session {
    QByteArray tokenDigest;  // SHA-256 of the bearer token
    QString accountId;
    QString deviceId;
    QByteArray deviceKeyDigest;
    Surface surface = Surface::Classroom;
    ClientKind client = ClientKind::Web;
    qint64 createdAtMs = 0;
    qint64 lastSeenAtMs = 0;
    // A session opened by a join link serves only this class session.
    std::optional<QString> scopeSessionId;
};

// A machine that asked to sign in but is not registered yet.
struct PendingDevice {
    QString id;  // the id it will keep once registered
    QByteArray keyDigest;
    DevicePlatform platform = DevicePlatform::MacOs;
    QString label;
    Surface surface = Surface::Classroom;
    ClientKind client = ClientKind::Web;
};

enum class TicketKind { FirstPassword, DeviceLimit };

// A short-lived permission to finish a sign-in: set the first password, or choose a machine to
// sign out.
struct Ticket {
    QByteArray digest;  // SHA-256 of the ticket text
    TicketKind kind = TicketKind::FirstPassword;
    QString accountId;
    PendingDevice device;
    qint64 expiresAtMs = 0;
};

// Why the session of a machine ended, kept for the machine's next session read.
struct SignedOutNote {
    SignedOutReason reason = SignedOutReason::Expired;
    qint64 atMs = 0;
};

struct SchoolClass {
    QString id;
    QString schoolCode;
    QString name;  // "3A"
    int grade = 1;
    QString homeroomTeacherId;
    QStringList studentIds;
};

// A class-subject: the unit with a weekly timetable, a room and a link slug.
struct Subject {
    QString id;
    QString schoolCode;
    QString name;  // "Tiếng Việt"
    QString classId;
    QString language;  // RoomLanguage: "VI" or "EN"
    QString family;    // SubjectFamily
    QString slug;
    QString teacherId;
    QString assistantId;  // empty without an assistant
    std::vector<WeeklySlot> timetable;
};

// A one-off session of a subject created by a partner channel (no weekly slot). Its id is also the
// id of its class session.
struct ChannelSession {
    QString id;
    QString subjectId;
    std::optional<QString> title;        // null when the channel gave none
    std::optional<QString> channelName;  // null when unknown
    WeeklySlot slot;                     // `onlyOn` names its day
    bool held = true;                    // false: nobody opened it, it ends without a class session
};

struct SessionPlanItem {
    QString id;
    QString kind;  // PlanItemKind
    QString title;
    std::optional<int> durationS;
    std::optional<QString> quickCheckKind;
    std::optional<int> optionCount;
    std::optional<bool> shared;
    std::optional<QString> materialId;
    std::optional<QString> quizId;
    bool done = false;
};

// A material prepared on a preparation board, shown there as one of its tabs.
struct PrepMaterial {
    QString id;
    QString tabBoardId;
    QString fileName;
    QString kind;    // MaterialKind
    QString status;  // MaterialStatus
    int pageCount = 0;
    int pagesDone = 0;
    qint64 bytes = 0;
    std::optional<QString> errorCode;  // MaterialError of a failed conversion
};

struct PrepMaterialCounts {
    int ready = 0;
    int converting = 0;  // still uploading or converting
    int failed = 0;
};

// The board on which a subject's lessons of one day are prepared; every lesson of that subject on
// that day shares it.
struct PrepBoard {
    QString id;
    QString subjectId;
    QString date;  // "YYYY-MM-DD"
    QString ownerId;  // who prepared it
    int livePageCount = 1;
    std::vector<PrepMaterial> materials;

    // Its materials by conversion state; a missing file counts in none.
    PrepMaterialCounts materialCounts() const;
};

// The teacher's plan for a subject's lessons of one day.
struct SessionPlan {
    QString subjectId;
    QString date;  // "YYYY-MM-DD"
    QString lessonTitle;  // empty = none
    std::vector<SessionPlanItem> items;
    std::optional<qint64> updatedAtMs;
};

} // namespace vl::dev
