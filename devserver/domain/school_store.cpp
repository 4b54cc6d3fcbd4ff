/*
 * Implements the in-memory store: records sit in maps keyed by id, digest or (subject, day), and
 * lookups hand out pointers into them or nullptr. Adding refuses an empty or taken key and a
 * record whose parent school, class or subject is missing, so schools go in before accounts,
 * classes before subjects, and subjects before channel sessions and prep boards. Sessions,
 * machines and sign-out notes move together: opening a session clears its machine's note, and
 * ending one forgets the machine and may leave a note. Pointer lists from std::map come out in key
 * order.
 */
#include "devserver/domain/school_store.h"

#include "common/person_names.h"

#include <QCryptographicHash>
#include <algorithm>

namespace vl::dev {
namespace {

// Used only when neither the account nor its school's limit for its kind gives a number.
constexpr int kDefaultMaxDevices = 2;

template <typename Map>
auto pointersOf(const Map& map) {
    std::vector<const typename Map::mapped_type*> out;
    out.reserve(map.size());
    for (const auto& [key, value] : map) out.push_back(&value);
    return out;
}

} // namespace

QString School::logoUrl() const {
    if (logo.isEmpty()) return {};
    // The first 12 hex digits of the logo's SHA-256 are the version, so the URL changes whenever
    // the image bytes do.
    const QByteArray version = QCryptographicHash::hash(logo, QCryptographicHash::Sha256).toHex().left(12);
    return QStringLiteral("/edu/school-logo/%1?v=%2").arg(code, QString::fromLatin1(version));
}

PrepMaterialCounts PrepBoard::materialCounts() const {
    PrepMaterialCounts counts;
    for (const PrepMaterial& material : materials) {
        // Statuses are compared as literal strings; any other status, such as that of a missing
        // file, is counted nowhere, so the three counts can sum to less than the number of
        // materials.
        if (material.status == QLatin1String("READY")) ++counts.ready;
        else if (material.status == QLatin1String("CONVERTING") || material.status == QLatin1String("UPLOADING")) ++counts.converting;
        else if (material.status == QLatin1String("FAILED")) ++counts.failed;
    }
    return counts;
}

QString Account::givenName() const {
    // Only students use the student name form; every other account kind is treated as an adult.
    return vl::givenName(fullName, kind == AccountKind::Student ? NameKind::Student : NameKind::Adult);
}

// The newline separates the parts, so ("demo", "ann") becomes "demo\nann" and the same user name
// in two schools gives two different keys.
QString SchoolStore::usernameKey(const QString& schoolCode, const QString& username) {
    return schoolCode + QLatin1Char('\n') + username;
}

bool SchoolStore::addSchool(School school) {
    // A refused school leaves the existing record with that code untouched.
    if (school.code.isEmpty() || schools_.contains(school.code)) return false;
    const QString code = school.code;
    schools_.emplace(code, std::move(school));
    return true;
}

const School* SchoolStore::school(const QString& code) const {
    const auto it = schools_.find(code);
    return it == schools_.end() ? nullptr : &it->second;
}

std::vector<const School*> SchoolStore::schools() const { return pointersOf(schools_); }

bool SchoolStore::addAccount(Account account) {
    // Every check runs before either index is written, so a refused account leaves both
    // accountIdByUsername_ and accounts_ unchanged; its school must already be stored.
    const QString key = usernameKey(account.schoolCode, account.username);
    if (account.id.isEmpty() || account.username.isEmpty() || accounts_.contains(account.id) ||
        accountIdByUsername_.contains(key) || !schools_.contains(account.schoolCode))
        return false;
    accountIdByUsername_.insert(key, account.id);
    const QString id = account.id;
    accounts_.emplace(id, std::move(account));
    return true;
}

const Account* SchoolStore::account(const QString& id) const {
    const auto it = accounts_.find(id);
    return it == accounts_.end() ? nullptr : &it->second;
}

Account* SchoolStore::mutableAccount(const QString& id) {
    const auto it = accounts_.find(id);
    return it == accounts_.end() ? nullptr : &it->second;
}

const Account* SchoolStore::accountByUsername(const QString& schoolCode, const QString& username) const {
    const auto it = accountIdByUsername_.constFind(usernameKey(schoolCode, username));
    // Goes through the name index to the id, then reads the account by that id.
    return it == accountIdByUsername_.constEnd() ? nullptr : account(*it);
}

std::vector<const Account*> SchoolStore::accounts() const { return pointersOf(accounts_); }

int SchoolStore::maxDevicesOf(const Account& account) const {
    // The account's own value wins and is raised to at least 1, e.g. 0 or -3 gives 1; next comes
    // the school's limit for the kind, raised the same way.
    if (account.maxDevices) return std::max(1, *account.maxDevices);
    if (const School* s = school(account.schoolCode)) {
        const auto it = s->deviceLimits.find(account.kind);
        if (it != s->deviceLimits.end()) return std::max(1, it->second);
    }
    return kDefaultMaxDevices;
}

void SchoolStore::addDevice(Device device) {
    const QString id = device.id;
    // A machine with an id already stored replaces the old record instead of being refused.
    devices_.insert_or_assign(id, std::move(device));
}

const Device* SchoolStore::device(const QString& id) const {
    const auto it = devices_.find(id);
    return it == devices_.end() ? nullptr : &it->second;
}

std::vector<const Device*> SchoolStore::devicesOf(const QString& accountId) const {
    std::vector<const Device*> out;
    for (const auto& [id, device] : devices_)
        if (device.accountId == accountId) out.push_back(&device);
    // Latest lastSeenAtMs first; the stable sort keeps id order among equal times.
    std::stable_sort(out.begin(), out.end(),
                     [](const Device* a, const Device* b) { return a->lastSeenAtMs > b->lastSeenAtMs; });
    return out;
}

void SchoolStore::addSession(Session session) {
    // Opening a session on a machine clears its sign-out note, so signedOutReason reports nothing
    // for it afterwards.
    clearSignedOut(session.deviceKeyDigest);
    const QByteArray digest = session.tokenDigest;
    // QHash::insert replaces any session with the same token digest.
    sessions_.insert(digest, std::move(session));
}

const Session* SchoolStore::session(const QByteArray& tokenDigest) const {
    const auto it = sessions_.constFind(tokenDigest);
    return it == sessions_.constEnd() ? nullptr : &*it;
}

const Session* SchoolStore::sessionOnDevice(const QByteArray& deviceKeyDigest) const {
    // Returns the first match in hash order, which is only well defined while a machine key has at
    // most one session.
    for (const Session& s : sessions_)
        if (s.deviceKeyDigest == deviceKeyDigest) return &s;
    return nullptr;
}

std::vector<const Session*> SchoolStore::sessionsOf(const QString& accountId) const {
    std::vector<const Session*> out;
    for (const Session& s : sessions_)
        if (s.accountId == accountId) out.push_back(&s);
    return out;
}

void SchoolStore::touchSession(const QByteArray& tokenDigest, qint64 nowMs) {
    const auto it = sessions_.find(tokenDigest);
    if (it == sessions_.end()) return;
    it->lastSeenAtMs = nowMs;
    // The machine is found by deviceId; if it is gone, only the session is updated.
    const auto device = devices_.find(it->deviceId);
    if (device != devices_.end()) device->second.lastSeenAtMs = nowMs;
}

bool SchoolStore::endSession(const QByteArray& tokenDigest, std::optional<SignedOutReason> reason, qint64 nowMs) {
    const auto it = sessions_.find(tokenDigest);
    if (it == sessions_.end()) return false;
    // The machine record goes with its session, so it no longer appears in devicesOf.
    devices_.erase(it->deviceId);
    // The note is keyed by the machine's key digest rather than its id, because the machine record
    // was just erased and a later sign-in brings only the key.
    if (reason) signedOut_.insert(it->deviceKeyDigest, {*reason, nowMs});
    sessions_.erase(it);
    return true;
}

int SchoolStore::endSessionsOf(const QString& accountId, SignedOutReason reason, qint64 nowMs) {
    // Digests are collected first because endSession erases from sessions_, which would break a
    // loop still iterating it.
    QList<QByteArray> ending;
    for (const Session& s : sessions_)
        if (s.accountId == accountId) ending.append(s.tokenDigest);
    for (const QByteArray& digest : ending) endSession(digest, reason, nowMs);
    return int(ending.size());
}

std::optional<SignedOutReason> SchoolStore::signedOutReason(const QByteArray& deviceKeyDigest, qint64 nowMs) const {
    const auto it = signedOut_.constFind(deviceKeyDigest);
    // Old notes are ignored but not removed, since this method is const: a note made at 0 and read
    // at 86 400 000 gives nullopt.
    if (it == signedOut_.constEnd() || nowMs - it->atMs >= kSignedOutNoteMs) return std::nullopt;
    return it->reason;
}

void SchoolStore::addTicket(Ticket ticket) {
    const QByteArray digest = ticket.digest;
    tickets_.insert(digest, std::move(ticket));
}

const Ticket* SchoolStore::ticket(const QByteArray& digest, qint64 nowMs) {
    // Each call sweeps every expired ticket; a ticket whose expiresAtMs equals nowMs already
    // counts as expired.
    for (auto it = tickets_.begin(); it != tickets_.end();) {
        if (it->expiresAtMs <= nowMs) it = tickets_.erase(it);
        else ++it;
    }
    const auto it = tickets_.constFind(digest);
    return it == tickets_.constEnd() ? nullptr : &*it;
}

void SchoolStore::removeTicketsOf(const QString& accountId) {
    for (auto it = tickets_.begin(); it != tickets_.end();) {
        if (it->accountId == accountId) it = tickets_.erase(it);
        else ++it;
    }
}

bool SchoolStore::addClass(SchoolClass schoolClass) {
    if (schoolClass.id.isEmpty() || classes_.contains(schoolClass.id)) return false;
    const QString id = schoolClass.id;
    classes_.emplace(id, std::move(schoolClass));
    return true;
}

const SchoolClass* SchoolStore::schoolClass(const QString& id) const {
    const auto it = classes_.find(id);
    return it == classes_.end() ? nullptr : &it->second;
}

std::vector<const SchoolClass*> SchoolStore::classes() const { return pointersOf(classes_); }

bool SchoolStore::addSubject(Subject subject) {
    // A subject needs an existing class; its schoolCode is not checked against the schools.
    if (subject.id.isEmpty() || subjects_.contains(subject.id) || !classes_.contains(subject.classId)) return false;
    const QString id = subject.id;
    subjects_.emplace(id, std::move(subject));
    return true;
}

const Subject* SchoolStore::subject(const QString& id) const {
    const auto it = subjects_.find(id);
    return it == subjects_.end() ? nullptr : &it->second;
}

std::vector<const Subject*> SchoolStore::subjects() const { return pointersOf(subjects_); }

std::optional<ClassRole> SchoolStore::roleIn(const Subject& subject, const QString& accountId) const {
    // Without this guard an empty id would match every subject whose assistantId is empty.
    if (accountId.isEmpty()) return std::nullopt;
    // Teacher is checked before assistant, and assistant before student, so an account holding
    // several roles gets the first one.
    if (subject.teacherId == accountId) return ClassRole::MainTeacher;
    if (subject.assistantId == accountId) return ClassRole::Assistant;
    const SchoolClass* c = schoolClass(subject.classId);
    if (c && c->studentIds.contains(accountId)) return ClassRole::Student;
    return std::nullopt;
}

bool SchoolStore::teachesAnything(const QString& accountId) const {
    return std::any_of(subjects_.begin(), subjects_.end(), [&](const auto& entry) {
        return entry.second.teacherId == accountId || entry.second.assistantId == accountId;
    });
}

std::vector<AccountLesson> SchoolStore::lessonsOf(const QString& accountId, const QString& day) const {
    std::vector<AccountLesson> out;
    for (const auto& [id, subject] : subjects_) {
        const std::optional<ClassRole> role = roleIn(subject, accountId);
        if (!role) continue;
        // One entry per lesson time the subject's timetable yields for that day, all carrying the
        // role found above.
        for (LessonTime& time : lessonTimesOn(subject.timetable, day)) out.push_back({&subject, *role, std::move(time)});
    }
    // Stable, so lessons that start at the same moment keep subject-id order.
    std::stable_sort(out.begin(), out.end(), [](const AccountLesson& a, const AccountLesson& b) {
        return a.time.startsAtMs < b.time.startsAtMs;
    });
    return out;
}

bool SchoolStore::addChannelSession(ChannelSession session) {
    if (session.id.isEmpty() || channelSessions_.contains(session.id) || !subjects_.contains(session.subjectId))
        return false;
    const QString id = session.id;
    channelSessions_.emplace(id, std::move(session));
    return true;
}

const ChannelSession* SchoolStore::channelSession(const QString& id) const {
    const auto it = channelSessions_.find(id);
    return it == channelSessions_.end() ? nullptr : &it->second;
}

std::vector<const ChannelSession*> SchoolStore::channelSessions() const { return pointersOf(channelSessions_); }

const SessionPlan* SchoolStore::sessionPlan(const QString& subjectId, const QString& date) const {
    const auto it = plans_.find({subjectId, date});
    return it == plans_.end() ? nullptr : &it->second;
}

void SchoolStore::setSessionPlan(SessionPlan plan) {
    std::pair<QString, QString> key{plan.subjectId, plan.date};
    // Saving again for the same (subject, day) replaces the previous plan.
    plans_.insert_or_assign(std::move(key), std::move(plan));
}

bool SchoolStore::addPrepBoard(PrepBoard board) {
    if (board.id.isEmpty() || !subjects_.contains(board.subjectId)) return false;
    std::pair<QString, QString> key{board.subjectId, board.date};
    // One board per (subject, day); board ids must also be unique, which needs a linear scan
    // because the map is keyed by (subject, day), not by id.
    if (prepBoards_.contains(key)) return false;
    for (const auto& [k, existing] : prepBoards_)
        if (existing.id == board.id) return false;
    prepBoards_.emplace(std::move(key), std::move(board));
    return true;
}

const PrepBoard* SchoolStore::prepBoard(const QString& subjectId, const QString& date) const {
    const auto it = prepBoards_.find({subjectId, date});
    return it == prepBoards_.end() ? nullptr : &it->second;
}

} // namespace vl::dev
