#include "devserver/media/media_control.h"

#include "devserver/domain/day_schedule.h"
#include "devserver/media/media_net.h"

#include <QJsonArray>
#include <cmath>

namespace vl::devserver {
namespace {

using namespace media;

// Upper bound on media/dropSignal "seconds", one hour. Larger values are refused with 400 before
// any conversion to milliseconds.
constexpr qint64 kMaxDropSeconds = 3600;

HttpResponse badRequest(const QString& message) { return controlError(400, "BAD_REQUEST", message); }
HttpResponse notFound(const QString& message) { return controlError(404, "NOT_FOUND", message); }

// These name mappers fall back to an empty string for a value outside the listed enumerators.
const char* kindName(signal::TrackKind kind) {
    switch (kind) {
    case signal::TrackKind::Audio: return "AUDIO";
    case signal::TrackKind::Video: return "VIDEO";
    case signal::TrackKind::Data: return "DATA";
    }
    return "";
}

const char* sourceName(signal::TrackSource source) {
    switch (source) {
    case signal::TrackSource::Unknown: return "UNKNOWN";
    case signal::TrackSource::Camera: return "CAMERA";
    case signal::TrackSource::Microphone: return "MICROPHONE";
    case signal::TrackSource::ScreenShare: return "SCREEN_SHARE";
    case signal::TrackSource::ScreenShareAudio: return "SCREEN_SHARE_AUDIO";
    }
    return "";
}

const char* stateName(signal::ParticipantState state) {
    switch (state) {
    case signal::ParticipantState::Joining: return "JOINING";
    case signal::ParticipantState::Joined: return "JOINED";
    case signal::ParticipantState::Active: return "ACTIVE";
    case signal::ParticipantState::Disconnected: return "DISCONNECTED";
    }
    return "";
}

const char* videoQualityName(signal::VideoQuality quality) {
    switch (quality) {
    case signal::VideoQuality::Low: return "LOW";
    case signal::VideoQuality::Medium: return "MEDIUM";
    case signal::VideoQuality::High: return "HIGH";
    case signal::VideoQuality::Off: return "OFF";
    }
    return "";
}

// Tracks come from the participant's published info. Subscriptions come from its wishes, keyed by
// track sid, and "subscribed" appears only when that wish sets it. "loss" is the effective figure:
// the planted loss if one was given, else the quality's default.
QJsonObject memberJson(const Member& m) {
    QJsonArray tracks;
    for (const signal::Track& t : m.info.tracks) {
        tracks.append(QJsonObject{{"sid", t.sid},
                                  {"name", t.name},
                                  {"kind", kindName(t.kind)},
                                  {"source", sourceName(t.source)},
                                  {"muted", t.muted}});
    }
    QJsonArray subscriptions;
    for (auto it = m.wishes.cbegin(); it != m.wishes.cend(); ++it) {
        QJsonObject wish{{"trackSid", it.key()},
                         {"disabled", it->disabled},
                         {"quality", videoQualityName(it->quality)},
                         {"width", double(it->width)},
                         {"height", double(it->height)},
                         {"fps", double(it->fps)}};
        if (it->subscribed) wish.insert("subscribed", *it->subscribed);
        subscriptions.append(wish);
    }
    return {{"sid", m.info.sid},
            {"identity", m.info.identity},
            {"name", m.info.name},
            {"state", stateName(m.info.state)},
            {"version", double(m.info.version)},
            {"scripted", m.scripted},
            {"connected", m.connected},
            {"autoSubscribe", m.autoSubscribe},
            {"quality", qualityName(m.net.quality)},
            {"loss", figuresOf(m.net).loss},
            {"level", m.level},
            {"tracks", tracks},
            {"subscriptions", subscriptions}};
}

// A non-empty text member, or an answer sent.
std::optional<QString> textOf(const QJsonObject& body, const char* name, LoggedReply& reply) {
    // The text is trimmed before both the check and the return. "  abc " yields "abc", while a
    // whitespace-only, missing or non-string member is refused.
    const QJsonValue value = body.value(QLatin1String(name));
    if (!value.isString() || value.toString().trimmed().isEmpty()) {
        reply.send(badRequest(QStringLiteral("\"%1\" must be a text").arg(QLatin1String(name))));
        return std::nullopt;
    }
    return value.toString().trimmed();
}

// A number within [min, max], or an answer sent.
std::optional<double> numberIn(const QJsonObject& body, const char* name, double min, double max, LoggedReply& reply) {
    const QJsonValue value = body.value(QLatin1String(name));
    const double d = value.toDouble();
    if (!value.isDouble() || !std::isfinite(d) || d < min || d > max) {
        reply.send(badRequest(QStringLiteral("\"%1\" must be a number from %2 to %3").arg(QLatin1String(name)).arg(min).arg(max)));
        return std::nullopt;
    }
    return d;
}

// An optional yes/no member (default yes), or an answer sent.
std::optional<bool> flagOf(const QJsonObject& body, const char* name, LoggedReply& reply) {
    const QJsonValue value = body.value(QLatin1String(name));
    // Only an absent member defaults to true. A present JSON null is not a bool, so it is refused.
    if (value.isUndefined()) return true;
    if (!value.isBool()) {
        reply.send(badRequest(QStringLiteral("\"%1\" must be true or false").arg(QLatin1String(name))));
        return std::nullopt;
    }
    return value.toBool();
}

} // namespace

// One entry per room, in the book's order. "probe" tells whether isProbeRoom matches the room's
// name.
QJsonObject mediaRoomsJson(const MediaRoomBook& book) {
    QJsonArray rooms;
    for (const MediaRoom& r : book.rooms()) {
        QJsonArray participants;
        for (const Member& m : r.members) participants.append(memberJson(m));
        rooms.append(QJsonObject{{"name", r.name},
                                 {"sid", r.sid},
                                 {"probe", isProbeRoom(r.name)},
                                 {"createdAtMs", double(r.createdAtMs)},
                                 {"participants", participants}});
    }
    return {{"rooms", rooms}};
}

void installMediaControl(DevControl& control, HttpServer& server, MediaServer& media, Random& random) {
    // Reset is tied to the control's clear, so a cleared test run leaves no rooms or refusals
    // behind.
    control.addClearListener([&media] { media.reset(); });

    control.add(server, "GET", "media/rooms", [&media](const HttpRequest&, const QJsonObject&, LoggedReply& reply) {
        reply.send(controlOk(mediaRoomsJson(media.book())));
    });

    // Checks run in a fixed order: sessionId, camera, mic, the school store, and then the lesson
    // and room. The first failure is the one answered.
    control.add(server, "POST", "media/participants/add",
                [&control, &media, &random](const HttpRequest&, const QJsonObject& body, LoggedReply& reply) {
                    const auto sessionId = textOf(body, "sessionId", reply);
                    if (!sessionId) return;
                    const auto camera = flagOf(body, "camera", reply);
                    if (!camera) return;
                    const auto mic = flagOf(body, "mic", reply);
                    if (!mic) return;
                    dev::SchoolStore* store = control.store();
                    if (!store) return reply.send(controlError(503, "UNAVAILABLE", QStringLiteral("the school has no records")));
                    // The session must map to a scheduled lesson and its media room must be
                    // available. Either failure is answered with the same 404.
                    const std::optional<dev::ScheduledLesson> lesson = dev::lessonOfSession(*store, *sessionId, {});
                    if (!lesson || !media.roomAvailable(*sessionId, {}))
                        return reply.send(notFound(QStringLiteral("no open class session with this id")));

                    ScriptedParticipant p{*sessionId, {}, {}, *camera, *mic};
                    // For a student, the school code is lowercased. When it is omitted and exactly
                    // one school exists, that school's code is used. The username is lowercased as
                    // well. The account must be among the lesson class's students, and its id
                    // becomes the participant identity.
                    if (body.contains("username")) {
                        const auto username = textOf(body, "username", reply);
                        if (!username) return;
                        QString school = body.value("school").toString().trimmed().toLower();
                        if (school.isEmpty() && store->schools().size() == 1) school = store->schools().front()->code;
                        const dev::Account* account = store->accountByUsername(school, username->toLower());
                        const bool inClass = account && lesson->schoolClass &&
                                             lesson->schoolClass->studentIds.contains(account->id);
                        if (!inClass) return reply.send(notFound(QStringLiteral("no such student in the session's class")));
                        p.identity = account->id;
                        p.name = account->fullName;
                    } else {
                        const auto fullName = textOf(body, "fullName", reply);
                        if (!fullName) return;
                        // A visitor gets "visitor-" plus 12 hex digits drawn from 6 random bytes.
                        // simplified() collapses inner whitespace, so "Ana   Lee" becomes "Ana
                        // Lee".
                        p.identity = QStringLiteral("visitor-") + QString::fromLatin1(random.bytes(6).toHex());
                        p.name = fullName->simplified();
                    }
                    // Adding can still fail after the checks above. The caller then gets the same
                    // 404 as for an unknown session.
                    const std::optional<QString> sid = media.addScripted(p);
                    if (!sid) return reply.send(notFound(QStringLiteral("no open class session with this id")));
                    reply.send(controlOk({{"identity", p.identity}, {"sid", *sid}}));
                });

    // Makes a handler that reads sessionId and identity, calls the given MediaServer member
    // through the pointer, and reports its bool under the key `answer`. Both removal routes are
    // built this way.
    const auto byIdentity = [&media](bool (MediaServer::*action)(const QString&, const QString&), const char* answer) {
        return [&media, action, answer](const HttpRequest&, const QJsonObject& body, LoggedReply& reply) {
            const auto sessionId = textOf(body, "sessionId", reply);
            if (!sessionId) return;
            const auto identity = textOf(body, "identity", reply);
            if (!identity) return;
            reply.send(controlOk({{QLatin1String(answer), (media.*action)(*sessionId, *identity)}}));
        };
    };
    control.add(server, "POST", "media/participants/remove", byIdentity(&MediaServer::leaveRoom, "removed"));
    control.add(server, "POST", "media/removeParticipant", byIdentity(&MediaServer::removeParticipant, "removed"));

    control.add(server, "POST", "media/deleteRoom", [&media](const HttpRequest&, const QJsonObject& body, LoggedReply& reply) {
        const auto sessionId = textOf(body, "sessionId", reply);
        if (!sessionId) return;
        reply.send(controlOk({{"deleted", media.deleteRoom(*sessionId)}}));
    });

    control.add(server, "POST", "media/speak", [&media](const HttpRequest&, const QJsonObject& body, LoggedReply& reply) {
        const auto sessionId = textOf(body, "sessionId", reply);
        if (!sessionId) return;
        const auto identity = textOf(body, "identity", reply);
        if (!identity) return;
        const auto level = numberIn(body, "level", 0, 1, reply);
        if (!level) return;
        if (!media.speak(*sessionId, *identity, *level))
            return reply.send(notFound(QStringLiteral("no such participant in the room")));
        reply.send(controlOk({{"level", *level}}));
    });

    control.add(server, "POST", "media/quality", [&media](const HttpRequest&, const QJsonObject& body, LoggedReply& reply) {
        const auto sessionId = textOf(body, "sessionId", reply);
        if (!sessionId) return;
        const auto identity = textOf(body, "identity", reply);
        if (!identity) return;
        // A missing or non-string "quality" reads as empty, and matching is case-sensitive. Both
        // "good" and a missing value are therefore refused.
        const std::optional<signal::ConnectionQuality> quality = parseQuality(body.value("quality").toString());
        if (!quality) return reply.send(badRequest(QStringLiteral("\"quality\" must be EXCELLENT, GOOD, POOR or LOST")));
        // A nullopt loss means the quality's own figure. The reply echoes the effective loss, so
        // POOR with no "loss" reports 0.15.
        NetState net{*quality, std::nullopt};
        if (body.contains("loss")) {
            const auto loss = numberIn(body, "loss", 0, 1, reply);
            if (!loss) return;
            net.loss = *loss;
        }
        if (!media.setNet(*sessionId, *identity, net))
            return reply.send(notFound(QStringLiteral("no such participant in the room")));
        reply.send(controlOk({{"quality", qualityName(net.quality)}, {"loss", figuresOf(net).loss}}));
    });

    control.add(server, "POST", "media/dropSignal", [&media](const HttpRequest&, const QJsonObject& body, LoggedReply& reply) {
        const auto identity = textOf(body, "identity", reply);
        if (!identity) return;
        const auto seconds = numberIn(body, "seconds", 0, double(kMaxDropSeconds), reply);
        if (!seconds) return;
        // The seconds are converted to milliseconds with truncation: 2.5 becomes 2500, and 0 is
        // accepted.
        reply.send(controlOk({{"dropped", media.dropSignal(*identity, qint64(*seconds * 1000))}}));
    });

    control.add(server, "POST", "media/refuseNext", [&media](const HttpRequest&, const QJsonObject& body, LoggedReply& reply) {
        // The status defaults to 401. A given status must be a whole number within 400 to 599, so
        // 404.5 and 600 are both refused.
        int status = 401;
        if (body.contains("status")) {
            const auto given = numberIn(body, "status", 400, 599, reply);
            if (!given) return;
            if (*given != std::floor(*given)) return reply.send(badRequest(QStringLiteral("\"status\" must be a whole number")));
            status = int(*given);
        }
        media.refuseNext(status);
        reply.send(controlOk({{"status", status}}));
    });
}

} // namespace vl::devserver
