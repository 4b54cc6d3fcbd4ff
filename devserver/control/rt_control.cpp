/*
 * Registers the rt/… test controls on a DevControl so a test can drive the live channel server. A
 * test can push notices to a session or an account, mark the bus unhealthy, refuse new connections
 * for a while, close connections with a chosen code, and read or clear the frame log. Each handler
 * checks its JSON body first; on the first bad field it sends a 400, 404 or 503 through the
 * LoggedReply and returns. The checking helpers send that answer themselves and return no value. A
 * clear listener puts back the bus, refusal and frame log on reset.
 */
#include "devserver/control/rt_control.h"

#include "devserver/control/session_admin.h"
#include "devserver/rt/rt_server.h"

#include <QJsonArray>
#include <QUrlQuery>

namespace vl::devserver {
namespace {

using rt::server::FrameLogEntry;
using rt::server::RtServer;

// One day in milliseconds: 24 * 60 * 60'000 = 86'400'000.
constexpr qint64 kMaxRefusalMs = 24LL * 60 * 60'000;
// A WebSocket control frame carries at most 125 payload bytes, and two of them hold the close
// code.
constexpr qsizetype kMaxCloseReasonBytes = 123;

HttpResponse badRequest(const QString& message) {
    return controlError(400, "BAD_REQUEST", message);
}

const char* kindName(FrameLogEntry::Kind kind) {
    switch (kind) {
    case FrameLogEntry::Kind::Open: return "open";
    case FrameLogEntry::Kind::In: return "in";
    case FrameLogEntry::Kind::Out: return "out";
    case FrameLogEntry::Kind::Close: return "close";
    }
    // Reached only for a value outside the four named kinds; it is then written as "".
    return "";
}

// A JSON number that is a whole number within [min, max].
std::optional<qint64> wholeIn(const QJsonValue& value, qint64 min, qint64 max) {
    if (!value.isDouble()) return std::nullopt;
    const double d = value.toDouble();
    // The range is checked first, so the cast to qint64 only runs on values that fit. The last
    // test rejects fractions: 1.5 casts to 1, and 1.0 != 1.5. Non-numbers such as "soon", or a
    // missing member, fail isDouble.
    if (d < double(min) || d > double(max) || d != double(qint64(d))) return std::nullopt;
    return qint64(d);
}

// Whose connections a request names: "accountId", or "username" (with "school" when the server
// holds more than one). No value and an answer sent when the request names nobody it may.
struct Account {
    // False when the body names no account; callers then act on every connection or refuse the
    // request.
    bool named = false;
    QString accountId;
};

// Both members present is refused before either is looked at. A given "accountId" must be a
// non-empty text and is taken as it stands, without a store lookup. A "username" is resolved
// through the store with selectSessions, and "school" is read as text, empty when absent. An empty
// accountId from the lookup means no match and answers 404.
std::optional<Account> accountOf(DevControl& control, const QJsonObject& body, LoggedReply& reply) {
    const QJsonValue id = body.value("accountId");
    const QJsonValue username = body.value("username");
    if (!id.isUndefined() && !username.isUndefined()) {
        reply.send(badRequest(QStringLiteral("give \"accountId\" or \"username\", not both")));
        return std::nullopt;
    }
    if (!id.isUndefined()) {
        if (!id.isString() || id.toString().isEmpty()) {
            reply.send(badRequest(QStringLiteral("\"accountId\" must be a text")));
            return std::nullopt;
        }
        return Account{true, id.toString()};
    }
    // Neither member is given: an unnamed Account, which the caller decides how to treat.
    if (username.isUndefined()) return Account{};
    // A username of only spaces is refused here, before any lookup.
    if (!username.isString() || username.toString().trimmed().isEmpty()) {
        reply.send(badRequest(QStringLiteral("\"username\" must be a text")));
        return std::nullopt;
    }
    dev::SchoolStore* store = control.store();
    if (!store) {
        reply.send(controlError(503, "UNAVAILABLE", QStringLiteral("the school has no records")));
        return std::nullopt;
    }
    const SelectedSessions selected =
        selectSessions(*store, SessionSelector{body.value("school").toString(), username.toString(), {}});
    if (selected.accountId.isEmpty()) {
        reply.send(controlError(404, "NOT_FOUND", QStringLiteral("no such account")));
        return std::nullopt;
    }
    return Account{true, selected.accountId};
}

// The "notice" member: an object with a text "type".
std::optional<QJsonObject> noticeOf(const QJsonObject& body, LoggedReply& reply) {
    // toObject gives an empty object for a non-object, so the isObject test below is what rejects
    // a string such as "roster.changed".
    const QJsonObject notice = body.value("notice").toObject();
    if (!body.value("notice").isObject() || !notice.value("type").isString() ||
        notice.value("type").toString().isEmpty()) {
        reply.send(badRequest(QStringLiteral("\"notice\" must be an object with a text \"type\"")));
        return std::nullopt;
    }
    return notice;
}

} // namespace

// Accepts 1000–1003, 1007–1011 and 3000–4999. For example 1005, 1006, 999 and 5000 are refused,
// and 4000 and 4401 pass.
bool isSendableCloseCode(int code) {
    return (code >= 1000 && code <= 1003) || (code >= 1007 && code <= 1011) || (code >= 3000 && code <= 4999);
}

QJsonObject frameJson(const FrameLogEntry& entry) {
    QJsonObject out{{"seq", double(entry.seq)},
                    {"atMs", double(entry.atMs)},
                    {"connection", double(entry.connection)},
                    {"accountId", entry.accountId},
                    {"kind", QString::fromLatin1(kindName(entry.kind))},
                    {"text", entry.text}};
    // Only close frames carry a code and whether the server sent the close.
    if (entry.kind == FrameLogEntry::Kind::Close) {
        out.insert("code", entry.code);
        out.insert("byServer", entry.byServer);
    }
    return out;
}

void installRtControl(DevControl& control, HttpServer& server, RtServer& rt) {
    // Runs on reset: it ends any refusal (0 ms), marks the bus healthy and clears the frame log,
    // but leaves open connections alone.
    control.addClearListener([&rt] {
        rt.testControl().refuseConnectionsFor(0);
        rt.setBusHealthy(true);
        rt.testControl().clearLog();
    });

    control.add(server, "POST", "rt/notice", [&rt](const HttpRequest&, const QJsonObject& body, LoggedReply& reply) {
        const QJsonValue session = body.value("sessionId");
        if (!session.isString() || session.toString().isEmpty()) {
            reply.send(badRequest(QStringLiteral("\"sessionId\" must be a text")));
            return;
        }
        const auto notice = noticeOf(body, reply);
        if (!notice) return;
        // The answer carries the version that inject returns for the session's notice.
        reply.send(controlOk({{"version", rt.testControl().inject(session.toString(), *notice)}}));
    });

    control.add(server, "POST", "rt/notice-account",
                [&control, &rt](const HttpRequest&, const QJsonObject& body, LoggedReply& reply) {
                    const auto account = accountOf(control, body, reply);
                    if (!account) return;
                    // Unlike rt/close, naming nobody is an error here, since a notice needs one
                    // account.
                    if (!account->named) {
                        reply.send(badRequest(QStringLiteral("give \"accountId\" or \"username\"")));
                        return;
                    }
                    const auto notice = noticeOf(body, reply);
                    if (!notice) return;
                    rt.testControl().injectToAccount(account->accountId, *notice);
                    reply.send(controlOk({{"accountId", account->accountId}}));
                });

    control.add(server, "POST", "rt/bus", [&rt](const HttpRequest&, const QJsonObject& body, LoggedReply& reply) {
        if (!body.value("healthy").isBool()) {
            reply.send(badRequest(QStringLiteral("\"healthy\" must be true or false")));
            return;
        }
        rt.testControl().setBusHealthy(body.value("healthy").toBool());
        // The answer reads the health back from rt rather than echoing the request.
        reply.send(controlOk({{"healthy", rt.busHealthy()}}));
    });

    control.add(server, "POST", "rt/refuse", [&rt](const HttpRequest&, const QJsonObject& body, LoggedReply& reply) {
        // 0 is allowed and ends a refusal; anything above a day is refused.
        const auto ms = wholeIn(body.value("ms"), 0, kMaxRefusalMs);
        if (!ms) {
            reply.send(badRequest(QStringLiteral("\"ms\" must be a whole number of milliseconds, at most a day")));
            return;
        }
        rt.testControl().refuseConnectionsFor(*ms);
        // The answer reads the remaining refusal back from the test control.
        reply.send(controlOk({{"refusingForMs", double(rt.testControl().refusingForMs())}}));
    });

    control.add(server, "POST", "rt/close",
                [&control, &rt](const HttpRequest&, const QJsonObject& body, LoggedReply& reply) {
                    // Reading the code as a whole number in 0–65535 first keeps the int cast in
                    // range before isSendableCloseCode checks it.
                    const auto code = wholeIn(body.value("code"), 0, 65535);
                    if (!code || !isSendableCloseCode(int(*code))) {
                        reply.send(badRequest(
                            QStringLiteral("\"code\" must be a close code a server may send (1000–1003, 1007–1011, "
                                           "3000–4999)")));
                        return;
                    }
                    const QJsonValue reasonValue = body.value("reason");
                    // A missing reason is allowed and becomes an empty text.
                    if (!reasonValue.isUndefined() && !reasonValue.isString()) {
                        reply.send(badRequest(QStringLiteral("\"reason\" must be a text")));
                        return;
                    }
                    const QString reason = reasonValue.toString();
                    // The limit is in UTF-8 bytes, not characters, so a shorter reason with
                    // multi-byte letters can still be refused.
                    if (reason.toUtf8().size() > kMaxCloseReasonBytes) {
                        reply.send(badRequest(QStringLiteral("\"reason\" is longer than 123 bytes")));
                        return;
                    }
                    // The account is looked up last, so a bad code or reason answers 400 before
                    // any store lookup.
                    const auto account = accountOf(control, body, reply);
                    if (!account) return;
                    // Naming nobody closes every connection. Either way, the answer reports how
                    // many connections were closed.
                    const int closed = account->named
                                           ? rt.testControl().closeAccount(account->accountId, int(*code), reason)
                                           : rt.testControl().closeAll(int(*code), reason);
                    reply.send(controlOk({{"closed", closed}}));
                });

    control.add(server, "GET", "rt/status", [&rt](const HttpRequest&, const QJsonObject&, LoggedReply& reply) {
        reply.send(controlOk({{"connections", rt.connectionCount()},
                              {"busHealthy", rt.busHealthy()},
                              {"refusingForMs", double(rt.testControl().refusingForMs())}}));
    });

    control.add(server, "GET", "rt/frames", [&rt](const HttpRequest& request, const QJsonObject&, LoggedReply& reply) {
        const QUrlQuery query(QString::fromLatin1(request.query));
        // toULongLong gives 0 for a missing or unparsable "after", so such a request returns every
        // logged frame.
        const quint64 after = query.queryItemValue(QStringLiteral("after")).toULongLong();
        QJsonArray frames;
        for (const FrameLogEntry& entry : rt.testControl().log())
            if (entry.seq > after) frames.append(frameJson(entry));
        // lastSeq lets a reader ask next time only for frames after the ones it has seen.
        reply.send(controlOk({{"frames", frames},
                              {"lastSeq", double(rt.testControl().lastSeq())},
                              {"connections", rt.connectionCount()}}));
    });

    control.add(server, "POST", "rt/frames/clear", [&rt](const HttpRequest&, const QJsonObject&, LoggedReply& reply) {
        rt.testControl().clearLog();
        reply.send(controlOk());
    });
}

} // namespace vl::devserver
