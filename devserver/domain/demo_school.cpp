#include "devserver/domain/demo_school.h"

#include "common/keys.h"
#include "devserver/domain/password_hash.h"
#include "devserver/domain/school_lookup.h"
#include "devserver/domain/secret_tokens.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

namespace vl::dev {
namespace {

constexpr qint64 kMinuteMs = 60'000;
const QStringList kLanguages{QStringLiteral("VI"), QStringLiteral("EN")};
const QStringList kFamilies{QStringLiteral("BIOLOGY"), QStringLiteral("CHEMISTRY"), QStringLiteral("INFORMATICS"),
                            QStringLiteral("MATH"),    QStringLiteral("OTHER"),     QStringLiteral("PHYSICS"),
                            QStringLiteral("SCIENCE")};
const QStringList kAdminRoles{QStringLiteral("ACADEMIC"), QStringLiteral("CLASS_OPS"), QStringLiteral("HEAD"),
                              QStringLiteral("IT_SUPPORT"), QStringLiteral("SCHOOL_ADMIN")};

// A clock stopped at one instant, for ids made "in the past".
class FixedClock final : public Clock {
public:
    explicit FixedClock(qint64 ms) : ms_(ms) {}
    qint64 wallMs() const override { return ms_; }
    qint64 monotonicMs() const override { return ms_; }

private:
    qint64 ms_;
};

QString mimeOf(const QString& name) {
    if (name.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) return QStringLiteral("image/svg+xml");
    if (name.endsWith(QLatin1String(".png"), Qt::CaseInsensitive)) return QStringLiteral("image/png");
    return QStringLiteral("application/octet-stream");
}

class Loader {
public:
    Loader(SchoolStore& store, const DemoSchool::AssetReader& readAsset, const Clock& clock, Random& random)
        : store_(store), readAsset_(readAsset), random_(random), now_(clock.wallMs()) {}

    QString run(const QByteArray& seedJson) {
        QJsonParseError parseError;
        const QJsonDocument doc = QJsonDocument::fromJson(seedJson, &parseError);
        if (!doc.isObject()) return QStringLiteral("seed is not a JSON object: %1").arg(parseError.errorString());
        const QJsonObject root = doc.object();
        if (!loadSchool(root.value("school").toObject())) return error_;
        for (const QJsonValue& a : root.value("accounts").toArray())
            if (!loadAccount(a.toObject(), std::nullopt)) return error_;
        for (const QJsonValue& c : root.value("classes").toArray())
            if (!loadClass(c.toObject())) return error_;
        for (const QJsonValue& s : root.value("subjects").toArray())
            if (!loadSubject(s.toObject())) return error_;
        return {};
    }

private:
    bool fail(const QString& what) {
        error_ = what;
        return false;
    }

    bool loadSchool(const QJsonObject& o) {
        School school;
        school.code = normalizeSchoolCode(o.value("code").toString());
        school.name = o.value("name").toString();
        if (!isValidSchoolCode(school.code) || school.name.isEmpty()) return fail(QStringLiteral("school needs a code and a name"));
        const QString logo = o.value("logo").toString();
        if (!logo.isEmpty()) {
            school.logo = readAsset_(logo);
            if (school.logo.isEmpty()) return fail(QStringLiteral("school logo %1 not found").arg(logo));
            school.logoMime = mimeOf(logo);
        }
        const QJsonObject limits = o.value("deviceLimits").toObject();
        for (auto it = limits.begin(); it != limits.end(); ++it) {
            const auto kind = parseAccountKind(it.key());
            if (!kind || it.value().toInt() < 1) return fail(QStringLiteral("bad device limit %1").arg(it.key()));
            school.deviceLimits[*kind] = it.value().toInt();
        }
        schoolCode_ = school.code;
        if (!store_.addSchool(std::move(school))) return fail(QStringLiteral("school %1 twice").arg(schoolCode_));
        return true;
    }

    bool loadAccount(const QJsonObject& o, std::optional<AccountKind> forcedKind) {
        Account account;
        account.id = o.value("id").toString();
        account.schoolCode = schoolCode_;
        account.username = o.value("username").toString().trimmed().toLower();
        account.fullName = o.value("fullName").toString();
        const QString password = o.value("password").toString();
        const auto kind = forcedKind ? forcedKind : parseAccountKind(o.value("kind").toString());
        if (account.id.isEmpty() || account.username.isEmpty() || account.fullName.isEmpty() || password.isEmpty() || !kind)
            return fail(QStringLiteral("account %1 needs id, username, password, fullName and kind").arg(account.id));
        account.kind = *kind;
        if (o.contains("gender")) {
            account.gender = parseGender(o.value("gender").toString());
            if (!account.gender) return fail(QStringLiteral("account %1: bad gender").arg(account.id));
        }
        for (const QJsonValue& role : o.value("roles").toArray()) {
            if (!kAdminRoles.contains(role.toString())) return fail(QStringLiteral("account %1: bad role").arg(account.id));
            account.adminRoles.append(role.toString());
        }
        account.passwordHash = hashPassword(password);
        account.mustChangePassword = o.value("mustChangePassword").toBool();
        account.locked = o.value("locked").toBool();
        if (o.contains("maxDevices")) account.maxDevices = o.value("maxDevices").toInt();
        for (const QJsonValue& child : o.value("children").toArray()) account.childIds.append(child.toString());
        const QString id = account.id;
        if (!store_.addAccount(std::move(account))) return fail(QStringLiteral("account %1 or its user name twice").arg(id));
        for (const QJsonValue& d : o.value("devices").toArray())
            if (!loadDevice(id, d.toObject())) return false;
        return true;
    }

    // A machine the account is already open on, with a session whose token nobody holds.
    bool loadDevice(const QString& accountId, const QJsonObject& o) {
        const auto platform = parseDevicePlatform(o.value("platform").toString());
        const QString label = o.value("label").toString();
        if (!platform || label.isEmpty()) return fail(QStringLiteral("account %1: device needs label and platform").arg(accountId));
        const qint64 createdAt = now_ - qint64(o.value("createdMinutesAgo").toInt()) * kMinuteMs;
        const qint64 lastSeenAt = now_ - qint64(o.value("lastSeenSecondsAgo").toInt()) * 1000;
        const QByteArray keyDigest = secretDigest(newSecretToken(random_));
        Device device{newDeviceId(FixedClock(createdAt), random_), accountId, keyDigest, *platform, label,
                      createdAt, lastSeenAt};
        store_.addSession({secretDigest(newSecretToken(random_)), accountId, device.id, keyDigest, Surface::Classroom,
                           ClientKind::Web, createdAt, lastSeenAt});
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
        if (schoolClass.id.isEmpty() || schoolClass.name.isEmpty() || schoolClass.grade < 1)
            return fail(QStringLiteral("class %1 needs id, name and grade").arg(schoolClass.id));
        if (!schoolClass.homeroomTeacherId.isEmpty() && !store_.account(schoolClass.homeroomTeacherId))
            return fail(QStringLiteral("class %1: unknown homeroom teacher").arg(schoolClass.id));
        for (const QJsonValue& s : o.value("students").toArray()) {
            if (!loadAccount(s.toObject(), AccountKind::Student)) return false;
            schoolClass.studentIds.append(s.toObject().value("id").toString());
        }
        const QString id = schoolClass.id;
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
        if (id.isEmpty() || subject.name.isEmpty() || subject.slug.isEmpty() || !store_.schoolClass(subject.classId))
            return fail(QStringLiteral("subject %1 needs id, name, slug and a known class").arg(id));
        if (!kLanguages.contains(subject.language) || !kFamilies.contains(subject.family))
            return fail(QStringLiteral("subject %1: bad language or family").arg(id));
        if (!store_.account(subject.teacherId) || (!subject.assistantId.isEmpty() && !store_.account(subject.assistantId)))
            return fail(QStringLiteral("subject %1: unknown teacher or assistant").arg(id));
        for (const QJsonValue& entry : o.value("timetable").toArray())
            if (!loadSlots(id, entry.toObject(), subject.timetable)) return false;
        if (!store_.addSubject(std::move(subject))) return fail(QStringLiteral("subject %1 twice").arg(id));
        return true;
    }

    // {"every": "day", "startOffsetMinutes": -20, "minutes": 40}: every day, around the clock.
    // {"weekdays": [1, 3], "start": "08:00", "minutes": 35}: fixed weekly lessons.
    bool loadSlots(const QString& subjectId, const QJsonObject& o, std::vector<WeeklySlot>& out) {
        const int minutes = o.value("minutes").toInt();
        if (minutes < 5 || minutes > 240) return fail(QStringLiteral("subject %1: bad lesson length").arg(subjectId));
        if (o.value("every").toString() == QLatin1String("day")) {
            const auto daily = dailySlotsAround(now_, o.value("startOffsetMinutes").toInt(), minutes);
            out.insert(out.end(), daily.begin(), daily.end());
            return true;
        }
        const std::optional<int> start = parseClockMinutes(o.value("start").toString());
        const QJsonArray weekdays = o.value("weekdays").toArray();
        if (!start || weekdays.isEmpty()) return fail(QStringLiteral("subject %1: bad timetable entry").arg(subjectId));
        for (const QJsonValue& day : weekdays) {
            if (day.toInt() < 1 || day.toInt() > 7) return fail(QStringLiteral("subject %1: bad weekday").arg(subjectId));
            out.push_back({day.toInt(), *start, minutes});
        }
        return true;
    }

    SchoolStore& store_;
    const DemoSchool::AssetReader& readAsset_;
    Random& random_;
    qint64 now_;
    QString schoolCode_;
    QString error_;
};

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

QString DemoSchool::load(SchoolStore& store, const QByteArray& seedJson, const AssetReader& readAsset,
                         const Clock& clock, Random& random) {
    return Loader(store, readAsset, clock, random).run(seedJson);
}

QByteArray DemoSchool::builtInAsset(const QString& name) {
    if (name.contains(QLatin1String(".."))) return {};
    QFile file(QStringLiteral(":/velinora/seed/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray DemoSchool::builtInSeed() { return builtInAsset(QStringLiteral("demo.json")); }

QString DemoSchool::loadBuiltIn(SchoolStore& store, const Clock& clock, Random& random) {
    const QByteArray seed = builtInSeed();
    if (seed.isEmpty()) return QStringLiteral("the built-in seed is missing");
    return load(store, seed, &DemoSchool::builtInAsset, clock, random);
}

QJsonObject DemoSchool::seedInfoJson() { return seedInfoJson(builtInSeed()); }

QJsonObject DemoSchool::seedInfoJson(const QByteArray& seedJson) {
    const QJsonObject root = QJsonDocument::fromJson(seedJson).object();
    const QJsonObject school = root.value("school").toObject();
    const QJsonArray subjects = root.value("subjects").toArray();
    QJsonArray accounts;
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
    for (const QJsonValue& c : root.value("classes").toArray())
        for (const QJsonValue& s : c.toObject().value("students").toArray()) add(s.toObject(), QStringLiteral("STUDENT"));
    return {{"school", QJsonObject{{"code", school.value("code").toString()}, {"name", school.value("name").toString()}}},
            {"accounts", accounts}};
}

} // namespace vl::dev
