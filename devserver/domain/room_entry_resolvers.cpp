/*
 * Registers the resolvers that turn a personal join link, a subject or a session id into a way
 * into a live class. lookUp finds a link by the digest of its token, then its account and lesson,
 * and ranks the reasons it cannot be used. redeemJoinLink and joinLinkStatus share one
 * AttemptLimiter keyed by the device key digest, so unknown tokens sent to either count together.
 * joinClassSession picks a lesson, sends students through the RoomBook lobby until staff admit
 * them, keeps one machine per account in the room and signs a media token. lobby and
 * admitFromLobby let the session's staff see and settle waiting entries, and room and lobby
 * changes are announced through SessionNotices.
 */
#include "devserver/domain/room_entry_resolvers.h"

#include "common/school_time.h"
#include "devserver/domain/attempt_limiter.h"
#include "devserver/domain/day_json.h"
#include "devserver/domain/domain_json.h"
#include "devserver/domain/resolver_auth.h"
#include "devserver/domain/secret_tokens.h"

#include <QJsonArray>
#include <memory>

namespace vl::dev {
namespace {

using gql::ResolveContext;
using gql::ResolverResult;

// An absent optional becomes JSON null, not an empty string.
QJsonValue textOrNull(const std::optional<QString>& text) { return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null); }

// JoinLinkTarget of a link and the lesson it points to.
QJsonObject joinTargetJson(const SchoolStore& store, const JoinLink& link, const LessonView& view) {
    // The lesson's subject is dereferenced unchecked, so a lesson reaching here must carry one;
    // class, channel and school may be missing and fall back to an empty string or null.
    const ScheduledLesson& l = view.lesson;
    const School* school = store.school(l.subject->schoolCode);
    return {
        {"sessionId", link.sessionId},
        {"subjectId", l.subject->id},
        {"role", enumName(link.role)},
        {"title", l.channel ? textOrNull(l.channel->title) : QJsonValue(QJsonValue::Null)},
        {"subjectName", l.subject->name},
        {"className", l.schoolClass ? l.schoolClass->name : QString()},
        {"schoolName", school ? school->name : QString()},
        {"channelName", l.channel ? textOrNull(l.channel->channelName) : QJsonValue(QJsonValue::Null)},
        {"startsAt", isoTime(view.window.startsAtMs)},
        {"endsAt", isoTime(view.window.endsAtMs)},
        {"opensAt", isoTime(view.window.opensAtMs)},
        {"validFrom", isoTime(link.validFromMs)},
        {"validUntil", isoTime(link.validUntilMs)},
    };
}

// Only Ok lets a redemption go on; Invalid also covers a link whose account, session or role
// cannot be found.
enum class LinkState { Ok, Invalid, NotYetValid, Ended, Cancelled, Locked };

// When link is non-null, account is non-null and view holds a value; when link is null, state
// stays Invalid and view is empty.
struct LinkLookup {
    LinkState state = LinkState::Invalid;
    const JoinLink* link = nullptr;
    const Account* account = nullptr;
    std::optional<LessonView> view;
};

LinkLookup lookUp(const SchoolStore& store, const QString& token, qint64 now) {
    LinkLookup found;
    // A malformed token is refused before any store lookup, leaving link null and state Invalid.
    if (!isWellFormedJoinToken(token)) return found;
    // Links are looked up by the digest of the token, not by the token text.
    found.link = store.joinLinks().find(secretDigest(token));
    if (!found.link) return found;
    found.account = store.account(found.link->accountId);
    std::optional<ScheduledLesson> lesson =
        found.account ? lessonOfSession(store, found.link->sessionId, found.account->id) : std::nullopt;
    // A link whose account is gone, whose session is unknown, or whose account has no role in the
    // lesson is treated as unknown: link is cleared so callers answer Invalid and count a failure.
    if (!lesson || !lesson->role) {
        found.link = nullptr;
        return found;
    }
    found.view = lessonViewAt(store, std::move(*lesson), now);
    // The checks are ranked revoked, locked, ended, not yet valid, so a revoked link that has also
    // expired reports Cancelled. A link ends at validUntilMs or once the lesson has ended,
    // whichever comes first: with validUntil at 12:00 and the lesson ended at 11:00, it is Ended
    // from 11:00.
    if (found.link->revoked) found.state = LinkState::Cancelled;
    else if (found.account->locked) found.state = LinkState::Locked;
    else if (now >= found.link->validUntilMs || (found.view->moment.endedAtMs && *found.view->moment.endedAtMs <= now))
        found.state = LinkState::Ended;
    else if (now < found.link->validFromMs) found.state = LinkState::NotYetValid;
    else found.state = LinkState::Ok;
    return found;
}

// Students always go to the lobby; a teacher before opensAtMs goes to preparation; every other
// role, assistants included, and teachers from opensAtMs on, go straight to class.
QString destinationOf(const JoinLink& link, const LessonView& view, qint64 now) {
    if (link.role == JoinLinkRole::Student) return QStringLiteral("LOBBY");
    if (link.role == JoinLinkRole::Teacher && now < view.window.opensAtMs) return QStringLiteral("PREP");
    return QStringLiteral("CLASS");
}

// The wire names of LinkState as joinLinkStatus reports them.
QString linkStateName(LinkState state) {
    switch (state) {
    case LinkState::Ok: return QStringLiteral("OK");
    case LinkState::Invalid: return QStringLiteral("INVALID");
    case LinkState::NotYetValid: return QStringLiteral("NOT_YET_VALID");
    case LinkState::Ended: return QStringLiteral("ENDED");
    case LinkState::Cancelled: return QStringLiteral("CANCELLED");
    case LinkState::Locked: return QStringLiteral("LOCKED");
    }
    return {};
}

// retryAfterSeconds rounds the wait up to whole seconds and is at least one: 60000 ms gives 60,
// 1500 gives 2, 0 gives 1.
ResolverResult rateLimited(qint64 waitMs) {
    return ResolverResult::fail(QStringLiteral("RATE_LIMITED"), QStringLiteral("Đã thử quá nhiều lần. Chờ một phút rồi thử lại."),
                                QStringLiteral("RATE_LIMITED"),
                                {{"retryAfterSeconds", int((std::max<qint64>(waitMs, 1) + 999) / 1000)}});
}

// The refusal of a link that is known but cannot be redeemed now.
ResolverResult linkRefusal(const SchoolStore& store, const LinkLookup& found) {
    // A target is built only when the link is set; Invalid (and Ok) fall through to NOT_FOUND /
    // LINK_INVALID, which carries no target.
    const QJsonObject target = found.link ? joinTargetJson(store, *found.link, *found.view) : QJsonObject();
    switch (found.state) {
    case LinkState::Cancelled:
        return ResolverResult::fail(QStringLiteral("FORBIDDEN"), QStringLiteral("Buổi học đã bị huỷ."),
                                    QStringLiteral("LINK_REVOKED"), {{"target", target}});
    case LinkState::Locked:
        return ResolverResult::fail(QStringLiteral("FORBIDDEN"), QStringLiteral("Tài khoản đang tạm khoá."),
                                    QStringLiteral("ACCOUNT_LOCKED"), {{"target", target}});
    case LinkState::Ended:
        return ResolverResult::fail(QStringLiteral("FORBIDDEN"), QStringLiteral("Buổi học đã kết thúc."),
                                    QStringLiteral("LINK_EXPIRED"), {{"target", target}});
    case LinkState::NotYetValid:
        return ResolverResult::fail(QStringLiteral("FORBIDDEN"), QStringLiteral("Liên kết chưa tới giờ dùng."),
                                    QStringLiteral("LINK_NOT_YET_VALID"),
                                    {{"target", target}, {"validFrom", isoTime(found.link->validFromMs)}});
    default: break;
    }
    return ResolverResult::fail(QStringLiteral("NOT_FOUND"), QStringLiteral("Liên kết không đúng hoặc đã hết hạn."),
                                QStringLiteral("LINK_INVALID"));
}

// A device argument that is not an object yields no input; an unknown or missing platform falls
// back to Web and a missing label to an empty string.
std::optional<DeviceInput> deviceInputOf(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    const QJsonObject d = value.toObject();
    return DeviceInput{parseDevicePlatform(d.value("platform").toString()).value_or(DevicePlatform::Web),
                       d.value("label").toString()};
}

// The signed-in account with its session, or the refusal.
using SessionAnswer = std::variant<AuthSession, ResolverResult>;
// Authenticates with the request's token and device key; a refusal becomes the resolver's error,
// otherwise the account with its session comes back.
SessionAnswer signedInSession(const ResolveContext& ctx, SignIn& signIn) {
    const RequestCredentials& c = credentialsOf(ctx);
    const AuthAnswer auth = signIn.authenticate(c.token, c.deviceKey);
    if (const auto* refusal = std::get_if<Refusal>(&auth)) return refusalResult(*refusal);
    return std::get<AuthSession>(auth);
}

ResolverResult scopeMismatch() {
    return ResolverResult::fail(QStringLiteral("FORBIDDEN"), QStringLiteral("Phiên này chỉ dùng cho một buổi học khác."),
                                QStringLiteral("SCOPE_SESSION_MISMATCH"));
}

// An unscoped session may act on any class session; a scoped one, such as the sign-in opened by
// redeeming a link, matches only its own session id.
bool outsideScope(const Session& session, const QString& sessionId) {
    return session.scopeSessionId && *session.scopeSessionId != sessionId;
}

// The hex of a sign-in's token digest names it as a notice target; deviceSuperseded is sent to the
// pushed-out sign-in under this key.
QString signInKeyOf(const QByteArray& tokenDigest) { return QString::fromLatin1(tokenDigest.toHex()); }

// Every room token starts unmuted; the signed grant carries identity, room, display name, issue
// time and expiry.
QJsonObject roomTokenJson(MediaTokens& media, const QString& identity, const QString& room, const QString& name,
                          qint64 nowMs, qint64 expiresAtMs) {
    return {{"livekitUrl", media.url()},
            {"token", media.sign({identity, room, expiresAtMs, name, nowMs})},
            {"participantId", identity},
            {"room", room},
            {"startMuted", false}};
}

// Every outcome of joinClassSession shares this shape; fields that do not apply to it stay null.
QJsonObject joinResult(const QString& outcome) {
    return {{"outcome", outcome}, {"token", QJsonValue::Null}, {"session", QJsonValue::Null}, {"role", QJsonValue::Null},
            {"otherDeviceLabel", QJsonValue::Null}, {"canSwitch", QJsonValue::Null}, {"opensAt", QJsonValue::Null}};
}

// Entries whose account has a record are shown as roomPersonJson makes them. Otherwise, as for
// scripted visitors, a person is built from the entry's name with givenName its last
// space-separated word: "X Y Z" gives "Z", and a single word stays whole.
QJsonObject lobbyEntryJson(const SchoolStore& store, const LobbyEntry& entry) {
    QJsonValue person = roomPersonJson(store.account(entry.accountId));
    if (person.isNull()) {
        const QString given = entry.fullName.section(u' ', -1);
        person = QJsonObject{{"id", entry.accountId}, {"fullName", entry.fullName}, {"givenName", given},
                             {"locked", false}, {"gender", QJsonValue::Null}};
    }
    return {{"id", entry.id},
            {"account", person},
            {"deviceLabel", entry.deviceLabel.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(entry.deviceLabel)},
            {"reason", enumName(entry.reason)},
            {"status", enumName(entry.status)},
            {"requestedAt", isoTime(entry.requestedAtMs)},
            {"leftAt", timeOrNull(entry.leftAtMs)}};
}

// The session `sessionId` seen by its staff, or the refusal (students and outsiders are refused).
std::variant<LessonView, ResolverResult> staffSession(const ResolveContext& ctx, SignIn& signIn, const SchoolStore& store,
                                                      qint64 now) {
    const SessionAnswer auth = signedInSession(ctx, signIn);
    if (const auto* refused = std::get_if<ResolverResult>(&auth)) return *refused;
    const AuthSession& who = std::get<AuthSession>(auth);
    const QString sessionId = ctx.args.value("sessionId").toString();
    // The scope check comes before the lesson lookup, so a scoped sign-in gets
    // SCOPE_SESSION_MISMATCH even for a session id that does not exist.
    if (outsideScope(*who.session, sessionId)) return scopeMismatch();
    std::optional<ScheduledLesson> lesson = lessonOfSession(store, sessionId, who.account->id);
    if (!lesson) return notFound(QStringLiteral("Không tìm thấy buổi học."));
    // No role in the lesson gives ROOM_FORBIDDEN; the student role gets a plain FORBIDDEN, so only
    // staff roles get the lesson view.
    if (!lesson->role) return roomForbidden();
    if (*lesson->role == ClassRole::Student)
        return ResolverResult::fail(QStringLiteral("FORBIDDEN"), QStringLiteral("Chỉ giáo viên của lớp làm được việc này."));
    return lessonViewAt(store, std::move(*lesson), now);
}

} // namespace

void registerRoomEntryResolvers(gql::ResolverRegistry& registry, SignIn& signIn, SchoolStore& store, const Clock& clock,
                                const SessionNotices& notices, MediaTokens& media, JoinLinkPolicy policy) {
    // One limiter serves both redeemJoinLink and joinLinkStatus, so failures through either count
    // against the same machine; the shared pointer keeps it alive as long as the lambdas.
    auto limiter = std::make_shared<AttemptLimiter>(policy.failures, policy.windowMs);
    // Failures count per machine; a request without a device key shares one count.
    const auto limiterKey = [](const ResolveContext& ctx) {
        return QString::fromLatin1(secretDigest(credentialsOf(ctx).deviceKey).toHex());
    };

    registry.add("Mutation", "redeemJoinLink", [&signIn, &store, &clock, limiter, limiterKey](const ResolveContext& ctx) -> ResolverResult {
        const qint64 now = clock.wallMs();
        const RequestCredentials& c = credentialsOf(ctx);
        // A device key is required before anything else, because the redemption opens a sign-in on
        // this machine and records the machine's key digest on the link.
        if (!isWellFormedDeviceKey(c.deviceKey))
            return badRequest(QStringLiteral("Máy này chưa gửi khoá thiết bị."), QStringLiteral("DEVICE_KEY_MISSING"));
        const std::optional<DeviceInput> device = deviceInputOf(ctx.args.value("device"));
        // The limit counts Unicode code points through toUcs4, so a character outside the Basic
        // Multilingual Plane counts once, not twice; the check runs only when a device object was
        // sent.
        if (device && device->label.toUcs4().size() > SignIn::kMaxLabelChars)
            return badRequest(QStringLiteral("Tên máy dài quá 60 ký tự."));
        const QString key = limiterKey(ctx);
        // The wait is checked before the lookup, so a blocked machine is refused even when it
        // sends a good link.
        if (const auto wait = limiter->waitMs(key, now)) return rateLimited(*wait);
        const LinkLookup found = lookUp(store, ctx.args.value("token").toString(), now);
        // Only unknown or malformed tokens count as failures; a known link refused as cancelled,
        // locked, ended or early does not.
        if (!found.link) limiter->recordFailure(key, now);
        if (found.state != LinkState::Ok) return linkRefusal(store, found);

        const JoinLink& link = *found.link;
        const QByteArray keyDigest = secretDigest(c.deviceKey);
        // reused is read before this redemption is recorded, so the first redemption on a machine
        // reports false and later ones true.
        const bool reused = link.redeemedOn.contains(keyDigest);
        const QString destination = destinationOf(link, *found.view, now);
        const QJsonObject target = joinTargetJson(store, link, *found.view);
        const Account& account = *found.account;
        const QString sessionId = link.sessionId;
        // Opens a sign-in for the link's account on this machine, passing the link's session id;
        // replacedFullName names the account whose sign-in it replaced here, and an empty name is
        // reported as null.
        const LinkSession opened = signIn.openLinkSession(account, c.deviceKey, device, sessionId);
        // The lookup result is read-only, so the link is found again by the digest to record this
        // machine's key digest.
        if (JoinLink* stored = store.joinLinks().findMutable(secretDigest(ctx.args.value("token").toString())))
            stored->redeemedOn.insert(keyDigest);
        return QJsonObject{
            {"destination", destination},
            {"replacedFullName", opened.replacedFullName.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(opened.replacedFullName)},
            {"sessionToken", opened.token},
            {"target", target},
            {"viewer", toJson(signIn.viewerOf(account))},
            {"reused", reused},
        };
    });

    // Needs no device key. Known links answer with their state even when refused; unknown tokens
    // answer INVALID with every other field null and count a failure.
    registry.add("Query", "joinLinkStatus", [&store, &clock, limiter, limiterKey](const ResolveContext& ctx) -> ResolverResult {
        const qint64 now = clock.wallMs();
        const QString key = limiterKey(ctx);
        if (const auto wait = limiter->waitMs(key, now)) return rateLimited(*wait);
        const LinkLookup found = lookUp(store, ctx.args.value("token").toString(), now);
        if (!found.link) {
            limiter->recordFailure(key, now);
            return QJsonObject{{"state", linkStateName(LinkState::Invalid)}, {"role", QJsonValue::Null},
                               {"destination", QJsonValue::Null}, {"account", QJsonValue::Null}, {"target", QJsonValue::Null}};
        }
        return QJsonObject{{"state", linkStateName(found.state)},
                           {"role", enumName(found.link->role)},
                           {"destination", destinationOf(*found.link, *found.view, now)},
                           {"account", roomPersonJson(found.account)},
                           {"target", joinTargetJson(store, *found.link, *found.view)}};
    });

    registry.add("Mutation", "joinClassSession", [&signIn, &store, &clock, &notices, &media](const ResolveContext& ctx) -> ResolverResult {
        const qint64 now = clock.wallMs();
        const SessionAnswer auth = signedInSession(ctx, signIn);
        if (const auto* refused = std::get_if<ResolverResult>(&auth)) return *refused;
        const Account& account = *std::get<AuthSession>(auth).account;
        const Session& signedIn = *std::get<AuthSession>(auth).session;
        const Subject* subject = store.subject(ctx.args.value("subjectId").toString());
        // A subject of another school answers the same NOT_FOUND as a missing one.
        if (!subject || subject->schoolCode != account.schoolCode) return notFound(QStringLiteral("Không tìm thấy lớp."));
        const std::optional<ClassRole> role = store.roleIn(*subject, account.id);
        if (!role) return roomForbidden();

        std::optional<LessonView> chosen;
        const QJsonValue sessionId = ctx.args.value("sessionId");
        // With an explicit session id, it must lie within the scope and belong to the requested
        // subject; otherwise lessonToEnter chooses among today's lessons of the subject, and the
        // scope is checked against its choice.
        if (sessionId.isString()) {
            if (outsideScope(signedIn, sessionId.toString())) return scopeMismatch();
            std::optional<ScheduledLesson> lesson = lessonOfSession(store, sessionId.toString(), account.id);
            if (!lesson || lesson->subject != subject) return notFound(QStringLiteral("Không tìm thấy buổi học."));
            chosen = lessonViewAt(store, std::move(*lesson), now);
        } else {
            std::vector<LessonView> today;
            for (ScheduledLesson& lesson : subjectLessonsOn(store, *subject, role, schoolDay(now), false))
                today.push_back(lessonViewAt(store, std::move(lesson), now));
            chosen = lessonToEnter(today);
            if (chosen && outsideScope(signedIn, chosen->lesson.sessionId)) return scopeMismatch();
        }
        // The answer starts as NOT_OPEN with the caller's role; each later exit overwrites outcome
        // and adds its fields.
        QJsonObject result = joinResult(QStringLiteral("NOT_OPEN"));
        result.insert("role", enumName(*role));
        // No lesson to enter: NOT_OPEN without opensAt.
        if (!chosen) return result;
        const LessonView& view = *chosen;
        const QString& id = view.lesson.sessionId;
        result.insert("opensAt", isoTime(view.window.opensAtMs));
        // Ended is tested before openness, so a finished lesson reports ENDED rather than
        // NOT_OPEN.
        if (view.entry == EntryState::Ended) {
            result.insert("outcome", QStringLiteral("ENDED"));
            return result;
        }
        // Not yet open, or no session exists yet: NOT_OPEN, now with opensAt.
        if (!view.moment.open || !view.hasSession()) return result;
        if (view.entry == EntryState::RoomLocked) {
            result.insert("outcome", QStringLiteral("ROOM_LOCKED"));
            return result;
        }
        const Device* machine = store.device(signedIn.deviceId);
        // The label stored with the place and the lobby entry; empty when the device record is
        // missing.
        const QString label = machine ? machine->label : QString();
        const RoomJoin* held = store.rooms().joinOf(id, account.id);
        // otherMachine means the account holds a place in this room under a different device key;
        // held with the same key means this machine is already inside.
        const bool otherMachine = held && held->deviceKeyDigest != signedIn.deviceKeyDigest;

        // A student enters through the lobby unless this very machine already holds the place, so
        // a student moving to another machine must knock again with reason OtherDevice; staff skip
        // the lobby.
        if (!view.staff() && !(held && !otherMachine)) {
            // Students wait at the door until staff let them in; an admission is used once.
            LobbyEntry* entry = store.rooms().openEntryOf(id, account.id);
            // An open entry still waiting is left as is: asking again adds no entry and sends no
            // notice, but answers NEEDS_LOBBY again.
            if (!entry || entry->status != LobbyStatus::Admitted) {
                if (!entry) {
                    LobbyEntry knock;
                    knock.sessionId = id;
                    knock.accountId = account.id;
                    knock.fullName = account.fullName;
                    knock.deviceLabel = label;
                    knock.reason = otherMachine ? LobbyReason::OtherDevice : LobbyReason::First;
                    knock.requestedAtMs = now;
                    store.rooms().knock(std::move(knock));
                    notices.lobbyChanged(id);
                    notices.sessionChanged(id);
                }
                result.insert("outcome", QStringLiteral("NEEDS_LOBBY"));
                return result;
            }
            // A Used entry is no longer open, so openEntryOf finds nothing and any later lobby
            // trip starts a new entry.
            store.rooms().setStatus(entry->id, LobbyStatus::Used);
        } else if (otherMachine && !ctx.args.value("switchDevice").toBool()) {
            result.insert("outcome", QStringLiteral("OTHER_DEVICE_IN_ROOM"));
            result.insert("otherDeviceLabel", held->deviceLabel);
            result.insert("canSwitch", true);
            return result;
        }

        // The same machine pressing again keeps its place: one join per machine.
        const bool changed = !held || otherMachine;
        // enter hands back the place it took from another machine; that sign-in is then told,
        // keyed by its token digest, with the new machine's label.
        const std::optional<RoomJoin> superseded =
            store.rooms().enter(id, {account.id, signedIn.deviceKeyDigest, signedIn.tokenDigest, label, now});
        if (superseded) notices.deviceSuperseded(id, signInKeyOf(superseded->sessionTokenDigest), label);
        // recordJoin and sessionChanged fire only when membership changed, that is a new place or
        // a moved one.
        if (changed) {
            store.sessionFacts().recordJoin(id, account.id, now);
            notices.sessionChanged(id);
        }
        // The token lasts kRoomTokenMs but never past the room's auto-close: if auto-close is 10
        // minutes away and kRoomTokenMs is longer, the token expires in 10 minutes.
        const qint64 expires = std::min(now + MediaTokens::kRoomTokenMs, view.window.autoCloseAtMs);
        result.insert("outcome", QStringLiteral("TOKEN"));
        result.insert("token", roomTokenJson(media, account.id, id, account.fullName, now, expires));
        // The view is rebuilt after enter so the session's counts include this join.
        result.insert("session", classSessionJson(store, lessonViewAt(store, view.lesson, now)));
        return result;
    });

    // Needs only a signed-in account, not a class role; the token lives kProbeTokenMs.
    registry.add("Query", "networkProbe", [&signIn, &clock, &media](const ResolveContext& ctx) -> ResolverResult {
        const SignedInAnswer viewer = signedInAccount(ctx, signIn);
        if (const auto* refused = std::get_if<ResolverResult>(&viewer)) return *refused;
        const Account& account = *std::get<const Account*>(viewer);
        const qint64 now = clock.wallMs();
        // A private room of the account's own: the media server shows it nobody and nobody to it.
        return roomTokenJson(media, account.id, QStringLiteral("probe_") + account.id, account.fullName, now,
                             now + MediaTokens::kProbeTokenMs);
    });

    // Lists only Waiting entries, oldest first; admitted and used entries drop out.
    registry.add("Query", "lobby", [&signIn, &store, &clock](const ResolveContext& ctx) -> ResolverResult {
        auto found = staffSession(ctx, signIn, store, clock.wallMs());
        if (auto* refused = std::get_if<ResolverResult>(&found)) return *refused;
        QJsonArray entries;
        for (const LobbyEntry* entry : store.rooms().entries(std::get<LessonView>(found).lesson.sessionId, LobbyStatus::Waiting))
            entries.append(lobbyEntryJson(store, *entry));
        return entries;
    });

    registry.add("Mutation", "admitFromLobby", [&signIn, &store, &clock, &notices](const ResolveContext& ctx) -> ResolverResult {
        auto found = staffSession(ctx, signIn, store, clock.wallMs());
        if (auto* refused = std::get_if<ResolverResult>(&found)) return *refused;
        const LessonView& view = std::get<LessonView>(found);
        // Nothing is admitted once the room is no longer open; entries stay waiting.
        if (!view.moment.open)
            return badRequest(QStringLiteral("Buổi học đã kết thúc."), QStringLiteral("SESSION_ENDED"));
        const QString& id = view.lesson.sessionId;
        QJsonArray admitted;
        for (const QJsonValue& entryId : ctx.args.value("entryIds").toArray()) {
            // settle moves only entries waiting in this session, so unknown ids, ids of other
            // sessions and entries already admitted are skipped and left out of admittedEntryIds.
            if (!store.rooms().settle(id, entryId.toString(), LobbyStatus::Admitted)) continue;
            admitted.append(entryId.toString());
            // Each admitted account gets its own notice naming the entry.
            if (const LobbyEntry* entry = store.rooms().entry(entryId.toString()))
                notices.admitted(id, entry->accountId, entry->id);
        }
        // Lobby and session notices go out once per call, and only if something was admitted.
        if (!admitted.isEmpty()) {
            notices.lobbyChanged(id);
            notices.sessionChanged(id);
        }
        // waiting is counted after this call's changes.
        return QJsonObject{{"admittedEntryIds", admitted},
                           {"waiting", int(store.rooms().entries(id, LobbyStatus::Waiting).size())}};
    });
}

} // namespace vl::dev
