/*
 * Fills a SchoolStore from a JSON seed, with every time and date measured from one clock reading
 * at start-up and from its school day. Loader::run reads the sections in a fixed order (school,
 * accounts, classes with their students, subjects, channel sessions, plans, preparation boards,
 * past sessions, join links), since later sections look up what earlier ones added. The first bad
 * entry stops loading and its message is returned, while entries added before it stay in the
 * store. An empty string means success. seedInfoJson reads the same seed without a store, to list
 * demo logins and join links.
 */
#include "devserver/domain/demo_school.h"

#include "common/keys.h"
#include "common/school_time.h"
#include "devserver/domain/day_schedule.h"
#include "devserver/domain/join_link_issue.h"
#include "devserver/domain/password_hash.h"
#include "devserver/domain/school_lookup.h"
#include "devserver/domain/secret_tokens.h"
#include "devserver/domain/session_clock.h"

#include <QDate>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

namespace vl::dev {
namespace {

// The accepted subject languages; loadSubject gives no default, so a missing language fails.
const QStringList kLanguages{QStringLiteral("VI"), QStringLiteral("EN")};
// The accepted subject families; a missing family becomes "OTHER".
const QStringList kFamilies{QStringLiteral("BIOLOGY"), QStringLiteral("CHEMISTRY"), QStringLiteral("INFORMATICS"),
                            QStringLiteral("MATH"),    QStringLiteral("OTHER"),     QStringLiteral("PHYSICS"),
                            QStringLiteral("SCIENCE")};
// The accepted plan item kinds.
const QStringList kPlanItemKinds{QStringLiteral("QUICK_CHECK"), QStringLiteral("QUIZ"), QStringLiteral("TIMER"),
                                 QStringLiteral("VIDEO")};
// The accepted material kinds and statuses on preparation boards.
const QStringList kMaterialKinds{QStringLiteral("AUDIO"), QStringLiteral("JPG"),  QStringLiteral("PDF"),
                                 QStringLiteral("PNG"),   QStringLiteral("PPT"),  QStringLiteral("PPTX"),
                                 QStringLiteral("WEB"),   QStringLiteral("YOUTUBE")};
const QStringList kMaterialStatuses{QStringLiteral("CONVERTING"), QStringLiteral("FAILED"), QStringLiteral("MISSING"),
                                    QStringLiteral("READY"), QStringLiteral("UPLOADING")};
// The accepted material error codes; a material carries one exactly when its status is FAILED.
const QStringList kMaterialErrors{QStringLiteral("CONVERT_TIMEOUT"), QStringLiteral("FILE_BROKEN"),
                                  QStringLiteral("FILE_TOO_LARGE"),  QStringLiteral("FILE_TYPE"),
                                  QStringLiteral("PDF_PASSWORD"),    QStringLiteral("PDF_TOO_LARGE"),
                                  QStringLiteral("TOO_MANY_PAGES")};
// How far back the seed looks for the lessons it records as held.
constexpr int kPastDaysSearched = 14;
// The only admin roles an account may list.
const QStringList kAdminRoles{QStringLiteral("ACADEMIC"), QStringLiteral("CLASS_OPS"), QStringLiteral("HEAD"),
                              QStringLiteral("IT_SUPPORT"), QStringLiteral("SCHOOL_ADMIN")};

// A clock stopped at one instant, for ids made "in the past".
class FixedClock final : public Clock {
public:
    explicit FixedClock(qint64 ms) : ms_(ms) {}
    qint64 wallMs() const override { return ms_; }
    // Both readings return the same instant, so newDeviceId sees createdAt whichever of the two it
    // reads.
    qint64 monotonicMs() const override { return ms_; }

private:
    qint64 ms_;
};

// The suffix match ignores case, and any other suffix is served as generic binary.
QString mimeOf(const QString& name) {
    if (name.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) return QStringLiteral("image/svg+xml");
    if (name.endsWith(QLatin1String(".png"), Qt::CaseInsensitive)) return QStringLiteral("image/png");
    return QStringLiteral("application/octet-stream");
}

class Loader {
public:
    // The clock is read once, here, and every relative time in the seed is measured from now_,
    // with startDay_ as its school day. startDay_ can be set from now_ only because now_ is
    // declared before it.
    Loader(SchoolStore& store, const DemoSchool::AssetReader& readAsset, const Clock& clock, Random& random)
        : store_(store), readAsset_(readAsset), random_(random), now_(clock.wallMs()), startDay_(schoolDay(now_)) {}

    QString run(const QByteArray& seedJson) {
        QJsonParseError parseError;
        const QJsonDocument doc = QJsonDocument::fromJson(seedJson, &parseError);
        if (!doc.isObject()) return QStringLiteral("seed is not a JSON object: %1").arg(parseError.errorString());
        const QJsonObject root = doc.object();
        // A missing "school" reads as an empty object, which then fails the code and name check.
        // error_ always holds the failing loader's message.
        if (!loadSchool(root.value("school").toObject())) return error_;
        // Missing sections read as empty arrays and are skipped.
        for (const QJsonValue& a : root.value("accounts").toArray())
            if (!loadAccount(a.toObject(), std::nullopt)) return error_;
        for (const QJsonValue& c : root.value("classes").toArray())
            if (!loadClass(c.toObject())) return error_;
        for (const QJsonValue& s : root.value("subjects").toArray())
            if (!loadSubject(s.toObject())) return error_;
        // Channel sessions, plans, boards, past sessions and join links all look up subjects, so
        // they must come after them.
        for (const QJsonValue& c : root.value("channelSessions").toArray())
            if (!loadChannelSession(c.toObject())) return error_;
        for (const QJsonValue& p : root.value("plans").toArray())
            if (!loadPlan(p.toObject())) return error_;
        for (const QJsonValue& b : root.value("prepBoards").toArray())
            if (!loadPrepBoard(b.toObject())) return error_;
        for (const QJsonValue& h : root.value("pastSessions").toArray())
            if (!loadPastSession(h.toObject())) return error_;
        for (const QJsonValue& j : root.value("joinLinks").toArray())
            if (!loadJoinLink(j.toObject())) return error_;
        return {};
    }

private:
    // Storing the message and returning false lets a loader `return fail(...)` in one step.
    // Helpers that failed already return plain false so error_ is not overwritten.
    bool fail(const QString& what) {
        error_ = what;
        return false;
    }

    bool loadSchool(const QJsonObject& o) {
        School school;
        // The code is normalised before it is validated, and the normalised form is what gets
        // stored.
        school.code = normalizeSchoolCode(o.value("code").toString());
        school.name = o.value("name").toString();
        if (!isValidSchoolCode(school.code) || school.name.isEmpty()) return fail(QStringLiteral("school needs a code and a name"));
        const QString logo = o.value("logo").toString();
        if (!logo.isEmpty()) {
            // No bytes from readAsset is treated as a missing logo file.
            school.logo = readAsset_(logo);
            if (school.logo.isEmpty()) return fail(QStringLiteral("school logo %1 not found").arg(logo));
            school.logoMime = mimeOf(logo);
        }
        const QJsonObject limits = o.value("deviceLimits").toObject();
        // Each key must parse as an account kind and each value must be at least 1; a non-numeric
        // value reads as 0 and is rejected.
        for (auto it = limits.begin(); it != limits.end(); ++it) {
            const auto kind = parseAccountKind(it.key());
            if (!kind || it.value().toInt() < 1) return fail(QStringLiteral("bad device limit %1").arg(it.key()));
            school.deviceLimits[*kind] = it.value().toInt();
        }
        // The code is kept here so the duplicate message can name it after the move, and every
        // later account, class and subject takes it as its school code.
        schoolCode_ = school.code;
        if (!store_.addSchool(std::move(school))) return fail(QStringLiteral("school %1 twice").arg(schoolCode_));
        return true;
    }

    bool loadAccount(const QJsonObject& o, std::optional<AccountKind> forcedKind) {
        Account account;
        account.id = o.value("id").toString();
        account.schoolCode = schoolCode_;
        // User names are trimmed and lower-cased, so spellings that differ only in case or
        // surrounding spaces become the same name.
        account.username = o.value("username").toString().trimmed().toLower();
        account.fullName = o.value("fullName").toString();
        const QString password = o.value("password").toString();
        // Students nested in a class get their kind forced, and any "kind" field of theirs is
        // ignored.
        const auto kind = forcedKind ? forcedKind : parseAccountKind(o.value("kind").toString());
        if (account.id.isEmpty() || account.username.isEmpty() || account.fullName.isEmpty() || password.isEmpty() || !kind)
            return fail(QStringLiteral("account %1 needs id, username, password, fullName and kind").arg(account.id));
        account.kind = *kind;
        // Gender is optional, but when given it must parse.
        if (o.contains("gender")) {
            account.gender = parseGender(o.value("gender").toString());
            if (!account.gender) return fail(QStringLiteral("account %1: bad gender").arg(account.id));
        }
        for (const QJsonValue& role : o.value("roles").toArray()) {
            if (!kAdminRoles.contains(role.toString())) return fail(QStringLiteral("account %1: bad role").arg(account.id));
            account.adminRoles.append(role.toString());
        }
        // Only the hash of the seed password is stored on the account.
        account.passwordHash = hashPassword(password);
        account.mustChangePassword = o.value("mustChangePassword").toBool();
        account.locked = o.value("locked").toBool();
        // maxDevices is set only when present; otherwise the account keeps its default.
        if (o.contains("maxDevices")) account.maxDevices = o.value("maxDevices").toInt();
        for (const QJsonValue& child : o.value("children").toArray()) account.childIds.append(child.toString());
        // The id is copied before the account is moved into the store, for the error message and
        // for the device entries.
        const QString id = account.id;
        if (!store_.addAccount(std::move(account))) return fail(QStringLiteral("account %1 or its user name twice").arg(id));
        // Devices are loaded only after the account exists, and a bad device stops loading with
        // its own message.
        for (const QJsonValue& d : o.value("devices").toArray())
            if (!loadDevice(id, d.toObject())) return false;
        return true;
    }

    // A machine the account is already open on, with a session whose token nobody holds.
    bool loadDevice(const QString& accountId, const QJsonObject& o) {
        const auto platform = parseDevicePlatform(o.value("platform").toString());
        const QString label = o.value("label").toString();
        if (!platform || label.isEmpty()) return fail(QStringLiteral("account %1: device needs label and platform").arg(accountId));
        // Missing ages read as 0, meaning now. Example: createdMinutesAgo 90 gives now_ minus
        // 5,400,000 ms, and lastSeenSecondsAgo 30 gives now_ minus 30,000 ms.
        const qint64 createdAt = now_ - qint64(o.value("createdMinutesAgo").toInt()) * kMsPerMinute;
        const qint64 lastSeenAt = now_ - qint64(o.value("lastSeenSecondsAgo").toInt()) * 1000;
        // The device and its session share this key digest. The session's own token is generated,
        // digested and dropped, so only its digest is kept.
        const QByteArray keyDigest = secretDigest(newSecretToken(random_));
        // FixedClock makes newDeviceId read createdAt rather than the real time.
        Device device{newDeviceId(FixedClock(createdAt), random_), accountId, keyDigest, *platform, label,
                      createdAt, lastSeenAt};
        store_.addSession({secretDigest(newSecretToken(random_)), accountId, device.id, keyDigest, Surface::Classroom,
                           ClientKind::Web, createdAt, lastSeenAt, std::nullopt});
        store_.addDevice(std::move(device));
        return true;
    }

    bool loadClass(const QJsonObject& o) {
        SchoolClass schoolClass;
        schoolClass.id = o.value("id").toString();
        schoolClass.schoolCode = schoolCode_;
        schoolClass.name = o.value("name").toString();
        schoolClass.grade = o.value("grade").toInt();
        schoolClass.homeroomTeacherId = o.value("homeroomTeacher").toString();
        // The grade must be at least 1; a missing grade reads as 0 and fails.
        if (schoolClass.id.isEmpty() || schoolClass.name.isEmpty() || schoolClass.grade < 1)
            return fail(QStringLiteral("class %1 needs id, name and grade").arg(schoolClass.id));
        // A homeroom teacher is optional, but when named must already be an account.
        if (!schoolClass.homeroomTeacherId.isEmpty() && !store_.account(schoolClass.homeroomTeacherId))
            return fail(QStringLiteral("class %1: unknown homeroom teacher").arg(schoolClass.id));
        // Each student becomes a Student account before the class is added, and ids are taken in
        // seed order.
        for (const QJsonValue& s : o.value("students").toArray()) {
            if (!loadAccount(s.toObject(), AccountKind::Student)) return false;
            schoolClass.studentIds.append(s.toObject().value("id").toString());
        }
        const QString id = schoolClass.id;
        // A duplicate class fails only after its students have already been added as accounts.
        if (!store_.addClass(std::move(schoolClass))) return fail(QStringLiteral("class %1 twice").arg(id));
        return true;
    }

    bool loadSubject(const QJsonObject& o) {
        Subject subject;
        subject.id = o.value("id").toString();
        subject.schoolCode = schoolCode_;
        subject.name = o.value("name").toString();
        subject.classId = o.value("class").toString();
        subject.language = o.value("language").toString();
        subject.family = o.value("family").toString(QStringLiteral("OTHER"));
        subject.slug = o.value("slug").toString();
        subject.teacherId = o.value("teacher").toString();
        subject.assistantId = o.value("assistant").toString();
        const QString id = subject.id;
        // The class must already be in the store, which is why classes precede subjects in run.
        if (id.isEmpty() || subject.name.isEmpty() || subject.slug.isEmpty() || !store_.schoolClass(subject.classId))
            return fail(QStringLiteral("subject %1 needs id, name, slug and a known class").arg(id));
        if (!kLanguages.contains(subject.language) || !kFamilies.contains(subject.family))
            return fail(QStringLiteral("subject %1: bad language or family").arg(id));
        // A teacher is required and must exist; an assistant is optional but must exist when
        // named.
        if (!store_.account(subject.teacherId) || (!subject.assistantId.isEmpty() && !store_.account(subject.assistantId)))
            return fail(QStringLiteral("subject %1: unknown teacher or assistant").arg(id));
        // Slots collect in subject.timetable before the subject is stored, so a bad timetable
        // entry leaves no subject behind.
        for (const QJsonValue& entry : o.value("timetable").toArray())
            if (!loadSlots(id, entry.toObject(), subject.timetable)) return false;
        if (!store_.addSubject(std::move(subject))) return fail(QStringLiteral("subject %1 twice").arg(id));
        return true;
    }

    // Timetable entries, each with "minutes" and an optional "opensMinutesBefore" (the lessons' own
    // opening time):
    // {"every": "day", "startOffsetMinutes": -20}: every day, around the clock of the start-up.
    // {"every": "day", "start": "09:00"}: every day at a fixed time; with
    //   "onStartDay": {"startOffsetMinutes": -20}, the day of the start-up has it around the clock.
    // {"weekdays": [1, 3], "start": "08:00"}: fixed weekly lessons.
    // {"weekdaysFromStart": [1, 3], "start": "10:00"}: weekly, on the weekdays 1 and 3 days after
    //   the day of the start-up (never that day itself).
    bool loadSlots(const QString& subjectId, const QJsonObject& o, std::vector<WeeklySlot>& out) {
        // A lesson must last from 5 to 240 minutes.
        const int minutes = o.value("minutes").toInt();
        if (minutes < 5 || minutes > 240) return fail(QStringLiteral("subject %1: bad lesson length").arg(subjectId));
        std::optional<int> opensBefore;
        if (o.contains("opensMinutesBefore")) {
            // A non-numeric value reads as -1 and fails the range check, as does any value above
            // 240.
            opensBefore = o.value("opensMinutesBefore").toInt(-1);
            if (*opensBefore < 0 || *opensBefore > 240)
                return fail(QStringLiteral("subject %1: bad opening time").arg(subjectId));
        }
        std::vector<WeeklySlot> made;
        const bool daily = o.value("every").toString() == QLatin1String("day");
        const std::optional<int> start = parseClockMinutes(o.value("start").toString());
        // A daily entry without "start" is handed to dailySlotsAround in full. A "start" that is
        // present but unparsable falls through to the next branch and fails.
        if (daily && !o.contains("start")) {
            made = dailySlotsAround(now_, o.value("startOffsetMinutes").toInt(), minutes);
        } else if (!start) {
            return fail(QStringLiteral("subject %1: bad timetable entry").arg(subjectId));
        } else if (daily) {
            const QJsonObject startDay = o.value("onStartDay").toObject();
            // One slot is made for each weekday from 1 to 7. With onStartDay, each slot is skipped
            // on the start day and replaced there by a single onlyOn slot at the start-up clock
            // time.
            for (int weekday = 1; weekday <= 7; ++weekday) {
                made.push_back(slotAt(weekday, *start, minutes));
                if (!startDay.isEmpty()) made.back().skipOn = startDay_;
            }
            if (!startDay.isEmpty()) {
                // At its clock time on the day of the start-up, even when the offset crosses midnight.
                WeeklySlot around = aroundNow(startDay.value("startOffsetMinutes").toInt(), minutes);
                around.onlyOn = startDay_;
                made.push_back(std::move(around));
            }
        } else {
            // weekdaysFromStart counts days after the start day, and the limit of 1 to 6 keeps the
            // mapped weekday off the start day's own. Example: a Monday start day with [1, 3]
            // gives Tuesday (2) and Thursday (4).
            const bool fromStart = o.contains("weekdaysFromStart");
            const QJsonArray days = o.value(fromStart ? "weekdaysFromStart" : "weekdays").toArray();
            if (days.isEmpty()) return fail(QStringLiteral("subject %1: bad timetable entry").arg(subjectId));
            for (const QJsonValue& day : days) {
                const int n = day.toInt();
                if (fromStart ? (n < 1 || n > 6) : (n < 1 || n > 7))
                    return fail(QStringLiteral("subject %1: bad weekday").arg(subjectId));
                made.push_back(slotAt(fromStart ? weekdayAfterStart(n) : n, *start, minutes));
            }
        }
        // The opening time applies to every slot the entry made, including the start-day slot.
        for (WeeklySlot& slot : made) {
            slot.opensMinutesBefore = opensBefore;
            out.push_back(std::move(slot));
        }
        return true;
    }

    // {"id", "subject", "title"?, "channelName"?, "daysFromStart", "start" | "startOffsetMinutes",
    //  "minutes", "opensMinutesBefore"?, "held"?}
    bool loadChannelSession(const QJsonObject& o) {
        ChannelSession session;
        session.id = o.value("id").toString();
        session.subjectId = o.value("subject").toString();
        // Title and channel name are set only when given as strings.
        if (o.value("title").isString()) session.title = o.value("title").toString();
        if (o.value("channelName").isString()) session.channelName = o.value("channelName").toString();
        session.held = o.value("held").toBool(true);
        const int minutes = o.value("minutes").toInt();
        if (session.id.isEmpty() || !store_.subject(session.subjectId) || minutes < 5 || minutes > 240)
            return fail(QStringLiteral("channel session %1 needs id, a known subject and a length").arg(session.id));
        // With "start", the session sits at that clock time on the day daysFromStart after the
        // start day. Without it, days and offset fold into one offset from now. Example:
        // daysFromStart 1 with startOffsetMinutes -20 gives 1420 minutes after now.
        if (o.contains("start")) {
            const std::optional<int> start = parseClockMinutes(o.value("start").toString());
            if (!start) return fail(QStringLiteral("channel session %1: bad start").arg(session.id));
            session.slot = slotAt(1, *start, minutes);
            session.slot.onlyOn = addDays(startDay_, o.value("daysFromStart").toInt());
        } else {
            session.slot = aroundNow(o.value("startOffsetMinutes").toInt() + o.value("daysFromStart").toInt() * 24 * 60, minutes);
        }
        if (o.contains("opensMinutesBefore")) {
            const int before = o.value("opensMinutesBefore").toInt(-1);
            if (before < 0 || before > 240) return fail(QStringLiteral("channel session %1: bad opening time").arg(session.id));
            session.slot.opensMinutesBefore = before;
        }
        const QString id = session.id;
        if (!store_.addChannelSession(std::move(session))) return fail(QStringLiteral("channel session %1 twice").arg(id));
        return true;
    }

    // {"subject", "daysFromStart": [0, 1], "lessonTitle", "items": [{"kind", "title", …}]}
    bool loadPlan(const QJsonObject& o) {
        const QString subjectId = o.value("subject").toString();
        if (!store_.subject(subjectId)) return fail(QStringLiteral("plan of unknown subject %1").arg(subjectId));
        const QJsonValue days = o.value("daysFromStart");
        // A single number is wrapped into a one-element array, so both forms are accepted.
        const QJsonArray offsets = days.isArray() ? days.toArray() : QJsonArray{days.toInt()};
        // Each offset gets its own plan with the same title and items. Plans for earlier offsets
        // stay stored when a later item fails.
        for (const QJsonValue& offset : offsets) {
            SessionPlan plan;
            plan.subjectId = subjectId;
            plan.date = addDays(startDay_, offset.toInt());
            plan.lessonTitle = o.value("lessonTitle").toString();
            plan.updatedAtMs = now_;
            // Item numbers restart at 1 for each plan. Example: subject "s" on "2026-09-28" gives
            // ids "plan-s-2026-09-28-1", "plan-s-2026-09-28-2" and so on.
            int n = 0;
            for (const QJsonValue& v : o.value("items").toArray()) {
                const QJsonObject i = v.toObject();
                SessionPlanItem item;
                item.id = QStringLiteral("plan-%1-%2-%3").arg(subjectId, plan.date).arg(++n);
                item.kind = i.value("kind").toString();
                item.title = i.value("title").toString();
                if (!kPlanItemKinds.contains(item.kind) || item.title.isEmpty())
                    return fail(QStringLiteral("plan of %1: item needs a kind and a title").arg(subjectId));
                if (i.contains("durationS")) item.durationS = i.value("durationS").toInt();
                if (i.contains("quickCheckKind")) item.quickCheckKind = i.value("quickCheckKind").toString();
                if (i.contains("optionCount")) item.optionCount = i.value("optionCount").toInt();
                if (i.contains("shared")) item.shared = i.value("shared").toBool();
                if (i.contains("materialId")) item.materialId = i.value("materialId").toString();
                if (i.contains("quizId")) item.quizId = i.value("quizId").toString();
                plan.items.push_back(std::move(item));
            }
            store_.setSessionPlan(std::move(plan));
        }
        return true;
    }

    // {"subject", "daysFromStart", "pages", "materials": [{"fileName", "kind", "status", "pageCount",
    //  "pagesDone"?, "bytes", "errorCode"?}]}: the board the subject's lessons of that day are
    // prepared on, prepared by the subject's main teacher.
    bool loadPrepBoard(const QJsonObject& o) {
        const Subject* subject = store_.subject(o.value("subject").toString());
        if (!subject) return fail(QStringLiteral("preparation board of unknown subject %1").arg(o.value("subject").toString()));
        PrepBoard board;
        board.subjectId = subject->id;
        board.date = addDays(startDay_, o.value("daysFromStart").toInt());
        // Example: subject "s" prepared for 2026-09-28 gets the id "prep-s-20260928".
        board.id = QStringLiteral("prep-%1-%2").arg(subject->id, QString(board.date).remove(u'-'));
        board.ownerId = subject->teacherId;
        // The page count defaults to 1 and must stay within 1 to 200.
        board.livePageCount = o.value("pages").toInt(1);
        if (board.livePageCount < 1 || board.livePageCount > 200)
            return fail(QStringLiteral("preparation board %1: bad page count").arg(board.id));
        int n = 0;
        for (const QJsonValue& v : o.value("materials").toArray()) {
            const QJsonObject m = v.toObject();
            PrepMaterial material;
            ++n;
            // Materials are numbered from 1 in seed order, and a material and its tab share that
            // number, e.g. "mat-prep-s-20260928-1" and "tab-prep-s-20260928-1".
            material.id = QStringLiteral("mat-%1-%2").arg(board.id).arg(n);
            material.tabBoardId = QStringLiteral("tab-%1-%2").arg(board.id).arg(n);
            material.fileName = m.value("fileName").toString();
            material.kind = m.value("kind").toString();
            material.status = m.value("status").toString();
            material.pageCount = m.value("pageCount").toInt();
            // Without pagesDone, a READY material counts all its pages as done and any other
            // status counts none: READY with pageCount 12 gets 12, CONVERTING gets 0.
            material.pagesDone = m.value("pagesDone").toInt(material.status == QLatin1String("READY") ? material.pageCount : 0);
            material.bytes = m.value("bytes").toInteger();
            if (m.contains("errorCode")) material.errorCode = m.value("errorCode").toString();
            const bool failed = material.status == QLatin1String("FAILED");
            // Besides a known kind and status, pagesDone must lie within 0 to pageCount and bytes
            // must be positive. An error code must be present exactly when the status is FAILED,
            // and must then be a known one.
            if (material.fileName.isEmpty() || !kMaterialKinds.contains(material.kind) ||
                !kMaterialStatuses.contains(material.status) || material.pageCount < 0 || material.bytes <= 0 ||
                material.pagesDone < 0 || material.pagesDone > material.pageCount ||
                failed != material.errorCode.has_value() || (failed && !kMaterialErrors.contains(*material.errorCode)))
                return fail(QStringLiteral("preparation board %1: bad material %2").arg(board.id).arg(n));
            board.materials.push_back(std::move(material));
        }
        const QString id = board.id;
        if (!store_.addPrepBoard(std::move(board))) return fail(QStringLiteral("preparation board %1 twice").arg(id));
        return true;
    }

    // The subject's `ago`-th latest lesson whose room had closed by the start-up (1: the latest).
    std::optional<ScheduledLesson> heldLesson(const Subject& subject, int ago) const {
        int seen = 0;
        // The search covers the start day and the kPastDaysSearched days before it, 15 days in
        // all, newest first.
        for (int back = 0; back <= kPastDaysSearched; ++back) {
            std::vector<ScheduledLesson> lessons =
                subjectLessonsOn(store_, subject, std::nullopt, addDays(startDay_, -back), false);
            // Walking each day's list from the back gives that day's latest lessons first.
            for (auto it = lessons.rbegin(); it != lessons.rend(); ++it) {
                // Lessons whose room auto-closes after the start-up are still open or yet to come,
                // and are not counted. For instance, ago 2 returns the second closed lesson found.
                if (sessionWindowOf(it->time).autoCloseAtMs > now_) continue;
                if (++seen == ago) return std::move(*it);
            }
        }
        return std::nullopt;
    }

    // A personal join link: {"token", "account", "subject", "daysFromStart" (the subject's first
    // lesson on that day or within the week after it), "revoked"?}.
    bool loadJoinLink(const QJsonObject& o) {
        const QString token = o.value("token").toString();
        const Subject* subject = store_.subject(o.value("subject").toString());
        // Error messages show only the first 8 characters of the token.
        if (!subject) return fail(QStringLiteral("join link %1: no such subject").arg(token.left(8)));
        const int from = o.value("daysFromStart").toInt();
        // Seven days from daysFromStart are checked, and the first day with any weekly lesson
        // supplies its earliest lesson's session id.
        for (int day = from; day < from + 7; ++day) {
            const std::vector<ScheduledLesson> lessons =
                subjectLessonsOn(store_, *subject, std::nullopt, addDays(startDay_, day), false);
            if (lessons.empty()) continue;
            JoinLinkRequest request{o.value("account").toString(), lessons.front().sessionId, std::nullopt, std::nullopt,
                                    token, o.value("revoked").toBool()};
            const auto issued = issueJoinLink(store_, random_, request);
            // issueJoinLink reports failure through its QString alternative, which becomes the
            // loader's error.
            if (const auto* error = std::get_if<QString>(&issued))
                return fail(QStringLiteral("join link %1: %2").arg(token.left(8), *error));
            return true;
        }
        return fail(QStringLiteral("join link %1: no lesson in that week").arg(token.left(8)));
    }

    // What happened in a lesson held before the start-up:
    // {"subject", "lessonsAgo" (1: the subject's latest lesson over by the start-up), "joinMinute"
    //  (when the students come, in minutes from the start; default -2), "absent": [ids],
    //  "arrivals": {id: minute} (students who come at another minute), "leftEarly": {id: minute},
    //  "stars": [{"student", "reason", "minute"}]}.
    // The subject's staff come 5 minutes before the start; whoever is inside leaves at the end.
    bool loadPastSession(const QJsonObject& o) {
        const Subject* subject = store_.subject(o.value("subject").toString());
        // lessonsAgo defaults to 1, and a value below 1 skips the search and fails.
        const int ago = o.value("lessonsAgo").toInt(1);
        std::optional<ScheduledLesson> lesson = subject && ago >= 1 ? heldLesson(*subject, ago) : std::nullopt;
        // A lesson without a class has no student list to check against, so it fails too.
        if (!lesson || !lesson->schoolClass)
            return fail(QStringLiteral("past session of %1: no such lesson held").arg(o.value("subject").toString()));
        const QString sessionId = lesson->sessionId;
        const SessionWindow window = sessionWindowOf(lesson->time);
        const qint64 start = window.startsAtMs;
        // Minutes count from the lesson start, so for a 09:00 lesson minute -2 is 08:58 and minute
        // 10 is 09:10.
        const auto minuteAt = [&](const QJsonValue& minute) { return start + qint64(minute.toInt()) * kMsPerMinute; };
        // Both bounds are inclusive: the room spans opensAtMs through endsAtMs.
        const auto inRoom = [&](qint64 at) { return at >= window.opensAtMs && at <= window.endsAtMs; };
        const QStringList& students = lesson->schoolClass->studentIds;
        const QJsonObject arrivals = o.value("arrivals").toObject();
        const QJsonObject leftEarly = o.value("leftEarly").toObject();
        QStringList absent;
        for (const QJsonValue& id : o.value("absent").toArray()) absent << id.toString();
        // Every id in absent, arrivals or leftEarly must be a student of the class, and this is
        // checked before any fact is recorded.
        for (const QStringList& listed : {absent, arrivals.keys(), leftEarly.keys()})
            for (const QString& id : listed)
                if (!students.contains(id)) return fail(QStringLiteral("past session %1: %2 is not in the class").arg(sessionId, id));

        SessionFacts& facts = store_.sessionFacts();
        // Staff join 5 minutes before the start without the inRoom check, and an empty assistant
        // id is skipped.
        for (const QString& staff : {subject->teacherId, subject->assistantId}) {
            if (staff.isEmpty()) continue;
            facts.recordJoin(sessionId, staff, start - 5 * kMsPerMinute);
            facts.recordLeave(sessionId, staff, window.endsAtMs, LeftReason::Ended);
        }
        // joinMinute defaults to -2, two minutes before the start, and must still fall inside the
        // room window.
        const qint64 joinAt = minuteAt(o.value("joinMinute").toInt(-2));
        for (const QString& student : students) {
            if (absent.contains(student)) {
                if (arrivals.contains(student) || leftEarly.contains(student))
                    return fail(QStringLiteral("past session %1: %2 is absent and came").arg(sessionId, student));
                continue;
            }
            const qint64 joined = arrivals.contains(student) ? minuteAt(arrivals.value(student)) : joinAt;
            const qint64 left = leftEarly.contains(student) ? minuteAt(leftEarly.value(student)) : window.endsAtMs;
            // Times outside the window, and a leave at or before the join, are rejected. Facts for
            // the staff and for earlier students are already recorded when this fails.
            if (!inRoom(joined) || !inRoom(left) || left <= joined)
                return fail(QStringLiteral("past session %1: %2 comes or leaves outside the lesson").arg(sessionId, student));
            facts.recordJoin(sessionId, student, joined);
            // Only students listed in leftEarly are recorded as having left; everyone else leaves
            // with the end.
            facts.recordLeave(sessionId, student, left, leftEarly.contains(student) ? LeftReason::Left : LeftReason::Ended);
        }
        for (const QJsonValue& v : o.value("stars").toArray()) {
            const QJsonObject star = v.toObject();
            const QString student = star.value("student").toString();
            const std::optional<StarReason> reason = parseStarReason(star.value("reason").toString());
            const qint64 at = minuteAt(star.value("minute"));
            // A star needs a class student with a recorded join, a known reason and a time inside
            // the window, and giveStar must accept it. Stars are given in the main teacher's name.
            if (!students.contains(student) || !facts.joined(sessionId, student) || !reason || !inRoom(at) ||
                !facts.giveStar(sessionId, student, *reason, subject->teacherId, at))
                return fail(QStringLiteral("past session %1: bad star for %2").arg(sessionId, student));
        }
        return true;
    }

    static WeeklySlot slotAt(int weekday, int startMinute, int minutes) {
        WeeklySlot slot;
        slot.weekday = weekday;
        slot.startMinute = startMinute;
        slot.minutes = minutes;
        return slot;
    }

    // A lesson on one day only, at the start-up's clock time (to the minute) moved by `offsetMinutes`.
    WeeklySlot aroundNow(int offsetMinutes, int minutes) const {
        // now_ is cut to the whole minute before the offset is added. Example: 10:37:45 with -20
        // gives 10:17 on the same day, while 00:10 with -20 gives 23:50 with onlyOn set to the
        // previous school day, as schoolDay reads it.
        const qint64 start = (now_ / kMsPerMinute) * kMsPerMinute + qint64(offsetMinutes) * kMsPerMinute;
        const QTime time = schoolDateTime(start).time();
        WeeklySlot slot = slotAt(1, time.hour() * 60 + time.minute(), minutes);
        slot.onlyOn = schoolDay(start);
        return slot;
    }

    int weekdayAfterStart(int days) const {
        // Qt numbers weekdays from 1 (Monday) to 7 (Sunday).
        return QDate::fromString(addDays(startDay_, days), Qt::ISODate).dayOfWeek();
    }

    SchoolStore& store_;
    const DemoSchool::AssetReader& readAsset_;
    Random& random_;
    qint64 now_;
    QString startDay_;  // the school day of the start-up
    QString schoolCode_;
    QString error_;
};

// Non-teachers keep their kind. A teacher who is main teacher of any subject gets MAIN_TEACHER,
// even if an earlier subject lists them as assistant. Otherwise a teacher gets ASSISTANT when
// assisting anywhere, and TEACHER when not.
QString seedRole(const QJsonObject& account, const QString& kind, const QJsonArray& subjects) {
    if (kind != QLatin1String("TEACHER")) return kind;
    const QString id = account.value("id").toString();
    bool assists = false;
    for (const QJsonValue& s : subjects) {
        if (s.toObject().value("teacher").toString() == id) return QStringLiteral("MAIN_TEACHER");
        assists = assists || s.toObject().value("assistant").toString() == id;
    }
    return assists ? QStringLiteral("ASSISTANT") : kind;
}

} // namespace

// A fresh Loader is built per call, so the clock is read once per load.
QString DemoSchool::load(SchoolStore& store, const QByteArray& seedJson, const AssetReader& readAsset,
                         const Clock& clock, Random& random) {
    return Loader(store, readAsset, clock, random).run(seedJson);
}

QByteArray DemoSchool::builtInAsset(const QString& name) {
    // Names containing ".." are refused before the resource path is built, and a missing file also
    // gives empty bytes.
    if (name.contains(QLatin1String(".."))) return {};
    QFile file(QStringLiteral(":/velinora/seed/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray DemoSchool::builtInSeed() { return builtInAsset(QStringLiteral("demo.json")); }

QString DemoSchool::loadBuiltIn(SchoolStore& store, const Clock& clock, Random& random) {
    const QByteArray seed = builtInSeed();
    // An empty built-in seed gets its own message rather than a JSON parse error.
    if (seed.isEmpty()) return QStringLiteral("the built-in seed is missing");
    return load(store, seed, &DemoSchool::builtInAsset, clock, random);
}

QJsonObject DemoSchool::seedInfoJson() { return seedInfoJson(builtInSeed()); }

QJsonObject DemoSchool::seedInfoJson(const QByteArray& seedJson) {
    // Parse errors are not checked: invalid JSON reads as an empty object, giving empty lists and
    // blank school fields.
    const QJsonObject root = QJsonDocument::fromJson(seedJson).object();
    const QJsonObject school = root.value("school").toObject();
    const QJsonArray subjects = root.value("subjects").toArray();
    QJsonArray accounts;
    // Only accounts with a non-empty "demo" object are listed, together with their seed password
    // and the role seedRole works out.
    const auto add = [&](const QJsonObject& account, const QString& kind) {
        const QJsonObject demo = account.value("demo").toObject();
        if (demo.isEmpty()) return;
        accounts.append(QJsonObject{
            {"username", account.value("username").toString()},
            {"password", account.value("password").toString()},
            {"fullName", account.value("fullName").toString()},
            {"kind", kind},
            {"role", seedRole(account, kind, subjects)},
            {"shows", demo.value("shows").toString()},
            {"note", demo.value("note").toString()},
        });
    };
    for (const QJsonValue& a : root.value("accounts").toArray())
        add(a.toObject(), a.toObject().value("kind").toString());
    // Students nested in classes are listed with kind STUDENT, matching the kind the Loader forces
    // on them.
    for (const QJsonValue& c : root.value("classes").toArray())
        for (const QJsonValue& s : c.toObject().value("students").toArray()) add(s.toObject(), QStringLiteral("STUDENT"));
    QJsonArray joinLinks;
    // Every join link is listed, with or without a demo object; missing fields read as empty text
    // or 0.
    for (const QJsonValue& j : root.value("joinLinks").toArray()) {
        const QJsonObject link = j.toObject();
        const QJsonObject demo = link.value("demo").toObject();
        joinLinks.append(QJsonObject{{"token", link.value("token").toString()},
                                     {"account", link.value("account").toString()},
                                     {"subject", link.value("subject").toString()},
                                     {"daysFromStart", link.value("daysFromStart").toInt()},
                                     {"shows", demo.value("shows").toString()},
                                     {"note", demo.value("note").toString()}});
    }
    return {{"school", QJsonObject{{"code", school.value("code").toString()}, {"name", school.value("name").toString()}}},
            {"accounts", accounts},
            {"joinLinks", joinLinks}};
}

} // namespace vl::dev
