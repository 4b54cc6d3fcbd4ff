/*
 * Registers the room-entry test-control routes on a DevControl. Each handler reads its JSON body,
 * resolves accounts and sessions in the school store behind SchoolApi, and changes the store. It
 * then announces the change through the API's notices and replies with controlOk or controlError.
 * The helpers turn a user name into an account and a subject into today's lesson to enter. Ending
 * a class session also ends each sign-in session scoped to it and reports it through the signOut
 * callback.
 */
#include "devserver/room_control.h"

#include "common/school_time.h"
#include "devserver/domain/day_schedule.h"
#include "devserver/domain/domain_json.h"
#include "devserver/domain/join_link_issue.h"
#include "devserver/domain/lesson_view.h"

namespace vl::devserver {
namespace {

const dev::Account* accountNamed(const dev::SchoolStore& store, const QJsonObject& body) {
    // The user name and school are compared trimmed and lower-cased. When the body names no school
    // and the store has exactly one, that school is used.
    const QString username = body.value("username").toString().trimmed().toLower();
    QString school = body.value("school").toString().trimmed().toLower();
    if (school.isEmpty() && store.schools().size() == 1) school = store.schools().front()->code;
    return store.accountByUsername(school, username);
}

// The session named by "sessionId", or today's lesson to enter of "subjectId".
QString sessionOf(const dev::SchoolStore& store, const QJsonObject& body, const QString& accountId, qint64 now) {
    // An explicit sessionId string wins even when subjectId is also given, and it is returned as
    // given.
    if (body.value("sessionId").isString()) return body.value("sessionId").toString();
    const dev::Subject* subject = store.subject(body.value("subjectId").toString());
    if (!subject) return {};
    std::vector<dev::LessonView> today;
    // Builds a view of each of the subject's lessons on the school day of now, for the account's
    // role in the subject, and lets lessonToEnter choose among them. When nothing is chosen, the
    // id is empty, which the caller answers with 404.
    for (dev::ScheduledLesson& lesson : subjectLessonsOn(store, *subject, store.roleIn(*subject, accountId), schoolDay(now), false))
        today.push_back(dev::lessonViewAt(store, std::move(lesson), now));
    const std::optional<dev::LessonView> chosen = dev::lessonToEnter(today);
    return chosen ? chosen->lesson.sessionId : QString();
}

std::optional<qint64> msOf(const QJsonValue& value) {
    // Only JSON numbers count; a string or a missing value gives none. The cast truncates toward
    // zero, so 1500.9 becomes 1500.
    if (!value.isDouble()) return std::nullopt;
    return qint64(value.toDouble());
}

} // namespace

void installRoomControl(DevControl& control, HttpServer& server, SchoolApi& api, Random& random,
                        std::function<void(const QString& signInKey, const QString& reason)> signOut) {
    // The handlers capture clock, api and random by reference, so those objects must outlive the
    // routes.
    ServerClock& clock = control.clock();

    control.add(server, "POST", "joinLinks/issue", [&api, &random, &clock](const HttpRequest&, const QJsonObject& body, LoggedReply& reply) {
        dev::SchoolStore& store = api.store();
        const dev::Account* account = accountNamed(store, body);
        if (!account) return reply.send(controlError(404, "NOT_FOUND", QStringLiteral("no such account")));
        const QString sessionId = sessionOf(store, body, account->id, clock.wallMs());
        if (sessionId.isEmpty()) return reply.send(controlError(404, "NOT_FOUND", QStringLiteral("no such session")));
        dev::JoinLinkRequest request{account->id, sessionId, msOf(body.value("validFromMs")), msOf(body.value("validUntilMs")), {}, false};
        const auto issued = dev::issueJoinLink(store, random, request);
        // issueJoinLink returns either an error text, answered as 400, or the issued link.
        if (const auto* error = std::get_if<QString>(&issued)) return reply.send(controlError(400, "BAD_REQUEST", *error));
        const dev::IssuedJoinLink& link = std::get<dev::IssuedJoinLink>(issued);
        reply.send(controlOk({{"token", link.token},
                              {"role", dev::enumName(link.role)},
                              {"sessionId", sessionId},
                              {"validFrom", dev::isoTime(link.validFromMs)},
                              {"validUntil", dev::isoTime(link.validUntilMs)}}));
    });

    control.add(server, "POST", "joinLinks/revoke", [&api](const HttpRequest&, const QJsonObject& body, LoggedReply& reply) {
        reply.send(controlOk({{"revoked", dev::revokeJoinLink(api.store(), body.value("token").toString())}}));
    });

    control.add(server, "POST", "lobby/knock", [&api, &clock](const HttpRequest&, const QJsonObject& body, LoggedReply& reply) {
        dev::SchoolStore& store = api.store();
        const QString sessionId = body.value("sessionId").toString();
        const std::optional<dev::ScheduledLesson> lesson = dev::lessonOfSession(store, sessionId, {});
        if (!lesson) return reply.send(controlError(404, "NOT_FOUND", QStringLiteral("no such session")));
        dev::LobbyEntry entry;
        entry.sessionId = sessionId;
        // With "username", the knock is made as that account and takes its full name. Otherwise it
        // is a visitor, named by the simplified fullName, with no account id.
        if (body.contains("username")) {
            const dev::Account* account = accountNamed(store, body);
            if (!account) return reply.send(controlError(404, "NOT_FOUND", QStringLiteral("no such account")));
            entry.accountId = account->id;
            entry.fullName = account->fullName;
        } else {
            entry.fullName = body.value("fullName").toString().simplified();
            if (entry.fullName.isEmpty())
                return reply.send(controlError(400, "BAD_REQUEST", QStringLiteral("\"fullName\" or \"username\" is needed")));
        }
        const QString reasonName = body.value("reason").toString(QStringLiteral("FIRST"));
        const std::optional<dev::LobbyReason> reason = dev::parseLobbyReason(reasonName);
        if (!reason) return reply.send(controlError(400, "BAD_REQUEST", QStringLiteral("\"reason\" must be a LobbyReason")));
        entry.reason = *reason;
        entry.deviceLabel = body.value("deviceLabel").toString();
        entry.requestedAtMs = clock.wallMs();
        // The reason defaults to FIRST. Only the LeftFocus reason records leftAtMs, which defaults
        // to the time of the knock.
        if (*reason == dev::LobbyReason::LeftFocus) entry.leftAtMs = msOf(body.value("leftAtMs")).value_or(entry.requestedAtMs);
        const dev::LobbyEntry& added = store.rooms().knock(std::move(entry));
        const QJsonObject answer{{"entryId", added.id}, {"accountId", added.accountId}};
        api.notices().lobbyChanged(sessionId);
        api.notices().sessionChanged(sessionId);
        reply.send(controlOk(answer));
    });

    control.add(server, "POST", "lobby/leave", [&api](const HttpRequest&, const QJsonObject& body, LoggedReply& reply) {
        dev::SchoolStore& store = api.store();
        const dev::LobbyEntry* entry = store.rooms().entry(body.value("entryId").toString());
        // An unknown entry id, or an entry that settle does not move to Left, gives left false and
        // sends no notices.
        const bool left = entry && store.rooms().settle(entry->sessionId, entry->id, dev::LobbyStatus::Left);
        if (left) {
            api.notices().lobbyChanged(entry->sessionId);
            api.notices().sessionChanged(entry->sessionId);
        }
        reply.send(controlOk({{"left", left}}));
    });

    control.add(server, "POST", "classSessions/end", [&api, &clock, signOut](const HttpRequest&, const QJsonObject& body, LoggedReply& reply) {
        dev::SchoolStore& store = api.store();
        const QString sessionId = body.value("sessionId").toString();
        if (!dev::lessonOfSession(store, sessionId, {}))
            return reply.send(controlError(404, "NOT_FOUND", QStringLiteral("no such session")));
        const QString reasonName = body.value("reason").toString(QStringLiteral("TEACHER"));
        std::optional<dev::EndedReason> reason;
        // The reason text is matched against the names of the three EndedReason values accepted
        // here; any other text is a 400.
        for (dev::EndedReason r : {dev::EndedReason::Auto, dev::EndedReason::NextSession, dev::EndedReason::Teacher})
            if (dev::enumName(r) == reasonName) reason = r;
        if (!reason) return reply.send(controlError(400, "BAD_REQUEST", QStringLiteral("\"reason\" must be an EndedReason")));
        const qint64 now = clock.wallMs();
        // Only when end reports a change are notices sent and link sessions signed out. Otherwise
        // the reply is ended false and signedOut 0.
        const bool ended = store.classSessions().end(sessionId, now, *reason);
        int signedOut = 0;
        if (ended) {
            api.notices().sessionEnded(sessionId, reasonName);
            api.notices().sessionChanged(sessionId);
            // Link sessions serve one class: they end with it.
            std::vector<QByteArray> scoped;
            // Digests are collected first and ended afterwards, so the loops over accounts and
            // their sessions do not see the store change under them.
            for (const dev::Account* account : store.accounts())
                for (const dev::Session* session : store.sessionsOf(account->id))
                    if (session->scopeSessionId == sessionId) scoped.push_back(session->tokenDigest);
            for (const QByteArray& digest : scoped) {
                // A session that endSession does not end is skipped and not counted. Each ended
                // one is passed to signOut by its hex digest, the sign-in key used by the control
                // channel.
                if (!store.endSession(digest, dev::SignedOutReason::SessionEnded, now)) continue;
                ++signedOut;
                if (signOut) signOut(QString::fromLatin1(digest.toHex()), QStringLiteral("session_ended"));
            }
        }
        reply.send(controlOk({{"ended", ended}, {"signedOut", signedOut}}));
    });
}

} // namespace vl::devserver
