/*
 * Serves the loopback test-control HTTP API. `install` registers a catch-all refusal for GET and
 * POST under the prefix, then registers each named control through `add`. `add` logs the request,
 * checks loopback origin and the secret, parses an optional JSON object body and hands it to a
 * handler. Handlers change the state DevControl owns (server clock, fault table, held requests,
 * request log) or call out through ControlHooks for school records, storage signing and reset. A
 * held/wait reply is parked in `waiters_` until the held count reaches its target, a delayed call
 * times it out, or `clear` answers it as not reached.
 */
#include "devserver/control/dev_control.h"

#include "devserver/control/session_admin.h"
#include "devserver/domain/domain_enums.h"
#include "devserver/secure_compare.h"

#include <QJsonDocument>
#include <QUrlQuery>

namespace vl::devserver {
namespace {

// Upper bound on held/wait's "timeoutMs": one minute.
constexpr qint64 kMaxWaitMs = 60'000;
// Bound on "shiftMs" and "offsetMs": 100 × 365 × 86,400,000 = 3,153,600,000,000 ms, about a
// century without leap days, still exact as a double.
constexpr qint64 kMaxClockMoveMs = 100LL * 365 * 24 * 60 * 60'000;

HttpResponse ok(const QJsonObject& body = {}) {
    return controlOk(body);
}

// Accepts only a JSON number that is an integer within [-limit, limit]; strings, booleans, missing
// values and fractions give nullopt. For example 1.5 casts to 1, and 1.0 != 1.5 rejects it, while
// 250.0 comes back as 250. Callers that need a non-negative value check the sign themselves.
std::optional<qint64> wholeNumber(const QJsonValue& value, qint64 limit) {
    if (!value.isDouble()) return std::nullopt;
    const double d = value.toDouble();
    if (d != double(qint64(d)) || d < -double(limit) || d > double(limit)) return std::nullopt;
    return qint64(d);
}

} // namespace

// The error status appears twice, as the HTTP status and inside
// {"error":{"status","code","message"}}, so clients can read it from either place.
HttpResponse controlError(int status, const QByteArray& code, const QString& message) {
    return HttpResponse::json(status, QJsonObject{{"error", QJsonObject{{"status", status},
                                                                        {"code", QString::fromLatin1(code)},
                                                                        {"message", message}}}});
}

// "ok" is inserted after copying `body`, so it overrides any "ok" key the caller put in `body`.
HttpResponse controlOk(const QJsonObject& body) {
    QJsonObject out = body;
    out.insert("ok", true);
    return HttpResponse::json(200, out);
}

// The held listener lets every change in the held requests recheck the parked held/wait replies
// through heldChanged.
DevControl::DevControl(QByteArray secret, ServerClock& clock, TimerFactory& timers, ControlHooks hooks)
    : secret_(std::move(secret)), clock_(clock), hooks_(std::move(hooks)), delays_(timers), log_(clock) {
    holds_.setHeldListener([this](const QString&) { heldChanged(); });
}

// Drops the listener before the members are destroyed, so no change in `holds_` during teardown
// can call heldChanged after `waiters_` is gone.
DevControl::~DevControl() {
    holds_.setHeldListener({});
}

// Needs a loopback peer and exactly one secret header matching `secret_`; a request carrying two
// copies of the header is refused even if one of them matches.
bool DevControl::allowed(const HttpRequest& request) const {
    if (!request.peerAddress.isLoopback()) return false;
    const QList<QByteArray> given = request.headers.values(kControlSecretHeader);
    return given.size() == 1 && secureEquals(given.front(), secret_);
}

// Routes `name` under kControlPrefix, so "clock" becomes "/edu/_control/clock". The log entry is
// opened before the access check, so refused requests are logged too. The handler always gets an
// object: empty when there is no body.
void DevControl::add(HttpServer& server, const QByteArray& method, const QByteArray& name, Handler handler) {
    server.route(method, QByteArray(kControlPrefix) + name,
                 [this, handler = std::move(handler)](const HttpRequest& request, HttpResponder& out) {
                     LoggedReply reply(&log_, log_.begin(request), out);
                     if (!allowed(request)) {
                         reply.send(controlError(403, "CONTROL_FORBIDDEN",
                                                 QStringLiteral("the control API needs the run's secret")));
                         return;
                     }
                     QJsonObject body;
                     // A body of only whitespace counts as no body and yields an empty object.
                     if (!request.body.trimmed().isEmpty()) {
                         QJsonParseError error{};
                         const QJsonDocument document = QJsonDocument::fromJson(request.body, &error);
                         // A parse error leaves the document null, which is not an object.
                         // Malformed JSON, arrays and scalars therefore all get the same 400, and
                         // `error` is not consulted.
                         if (!document.isObject()) {
                             reply.send(controlError(400, "BAD_REQUEST", QStringLiteral("the body must be a JSON object")));
                             return;
                         }
                         body = document.object();
                     }
                     handler(request, body, reply);
                 });
}

void DevControl::install(HttpServer& server) {
    // Anything else under the prefix: refused the same way without the secret, unknown with it.
    for (const QByteArray& method : {QByteArray("GET"), QByteArray("POST")}) {
        server.routePrefix(method, kControlPrefix, [this](const HttpRequest& request, HttpResponder& out) {
            LoggedReply reply(&log_, log_.begin(request), out);
            reply.send(allowed(request) ? controlError(404, "NOT_FOUND", QStringLiteral("no such control"))
                                        : controlError(403, "CONTROL_FORBIDDEN",
                                                       QStringLiteral("the control API needs the run's secret")));
        });
    }

    // Epoch milliseconds go out as doubles because JSON numbers are doubles; values below 2^53
    // stay exact.
    add(server, "GET", "clock", [this](const HttpRequest&, const QJsonObject&, LoggedReply& reply) {
        reply.send(ok({{"wallMs", double(clock_.wallMs())}, {"offsetMs", double(clock_.offsetMs())}}));
    });
    add(server, "POST", "clock", [this](const HttpRequest&, const QJsonObject& body, LoggedReply& reply) {
        setClock(body, reply);
    });

    add(server, "GET", "faults", [this](const HttpRequest&, const QJsonObject&, LoggedReply& reply) {
        reply.send(ok({{"faults", faults_.toJson()}}));
    });
    add(server, "POST", "faults", [this](const HttpRequest&, const QJsonObject& body, LoggedReply& reply) {
        setFault(body, reply);
    });
    // Without "operation", every rule is cleared and the count comes from toJson, one entry per
    // rule, "*" included. With an operation, the count is 1 or 0.
    add(server, "POST", "faults/clear", [this](const HttpRequest&, const QJsonObject& body, LoggedReply& reply) {
        const QString operation = body.value("operation").toString();
        int cleared = 0;
        if (operation.isEmpty()) {
            cleared = faults_.toJson().size();
            faults_.clearAll();
        } else {
            cleared = faults_.clear(operation) ? 1 : 0;
        }
        reply.send(ok({{"cleared", cleared}}));
    });

    add(server, "GET", "held", [this](const HttpRequest&, const QJsonObject&, LoggedReply& reply) {
        reply.send(ok({{"held", holds_.toJson()}}));
    });
    add(server, "POST", "held/wait", [this](const HttpRequest&, const QJsonObject& body, LoggedReply& reply) {
        waitHeld(body, reply);
    });
    add(server, "POST", "release", [this](const HttpRequest&, const QJsonObject& body, LoggedReply& reply) {
        // Answered first: the released requests may be answered on this very connection's neighbours.
        const int released = holds_.count(body.value("operation").toString());
        // The count is read before the release, because releasing is what takes those requests out
        // of `holds_`.
        reply.send(ok({{"released", released}}));
        holds_.release(body.value("operation").toString());
    });

    add(server, "POST", "sessions/revoke", [this](const HttpRequest&, const QJsonObject& body, LoggedReply& reply) {
        endSessions(body, reply, false);
    });
    add(server, "POST", "sessions/expire", [this](const HttpRequest&, const QJsonObject& body, LoggedReply& reply) {
        endSessions(body, reply, true);
    });

    // A missing or non-numeric "after" parses as 0.
    add(server, "GET", "log", [this](const HttpRequest& request, const QJsonObject&, LoggedReply& reply) {
        const QUrlQuery query(QString::fromLatin1(request.query));
        const quint64 after = query.queryItemValue(QStringLiteral("after")).toULongLong();
        reply.send(ok({{"entries", log_.toJson(after)}, {"lastId", double(log_.lastId())}}));
    });
    add(server, "POST", "log/clear", [this](const HttpRequest&, const QJsonObject&, LoggedReply& reply) {
        log_.clear();
        reply.send(ok());
    });

    add(server, "POST", "storage/upload-target",
        [this](const HttpRequest&, const QJsonObject& body, LoggedReply& reply) { signStorage(body, reply, true); });
    add(server, "POST", "storage/download-url",
        [this](const HttpRequest&, const QJsonObject& body, LoggedReply& reply) { signStorage(body, reply, false); });

    // The control's own state is emptied first, then the hook puts the school back to the seed.
    add(server, "POST", "reset", [this](const HttpRequest&, const QJsonObject&, LoggedReply& reply) {
        clear();
        if (hooks_.resetSchool) hooks_.resetSchool();
        reply.send(ok());
    });
}

// Holds are released before the waiters are answered, so each waiter reports the count after the
// release. `std::exchange` empties `waiters_` before any reply is sent, so heldChanged or
// finishWaiter running meanwhile find nothing to answer. Pending timeout calls later find no
// matching id and do nothing.
void DevControl::clear() {
    faults_.clearAll();
    holds_.release();
    for (Waiter& waiter : std::exchange(waiters_, {}))
        waiter.reply.send(ok({{"held", holds_.count(waiter.operation)}, {"reached", false}}));
    log_.clear();
    for (const auto& listener : clearListeners_) listener();
}

// Only the first present option is used, in the order reset, wallMs, shiftMs, offsetMs. For
// example {"shiftMs":5,"offsetMs":9} shifts by 5 and ignores the offset. "reset" must be true;
// "reset":false falls through to the other keys.
void DevControl::setClock(const QJsonObject& body, LoggedReply& reply) {
    if (body.value("reset").toBool()) {
        clock_.reset();
    } else if (body.contains("wallMs")) {
        const auto wall = wholeNumber(body.value("wallMs"), 4'102'444'800'000);  // up to 2100
        // Negative wall times are refused even though wholeNumber accepts them.
        if (!wall || *wall < 0) {
            reply.send(controlError(400, "BAD_REQUEST", QStringLiteral("\"wallMs\" must be Unix milliseconds")));
            return;
        }
        clock_.setWallMs(*wall);
    } else if (body.contains("shiftMs") || body.contains("offsetMs")) {
        // `shift` moves the clock by the amount, while setOffsetMs sets the total offset outright.
        const bool shift = body.contains("shiftMs");
        const auto ms = wholeNumber(body.value(shift ? "shiftMs" : "offsetMs"), kMaxClockMoveMs);
        if (!ms) {
            reply.send(controlError(400, "BAD_REQUEST", QStringLiteral("the clock moves by whole milliseconds")));
            return;
        }
        if (shift) clock_.shift(*ms);
        else clock_.setOffsetMs(*ms);
    } else {
        reply.send(controlError(400, "BAD_REQUEST",
                                QStringLiteral("give one of \"wallMs\", \"shiftMs\", \"offsetMs\" or \"reset\"")));
        return;
    }
    // Reports the wall time and offset that result, whichever option was applied.
    reply.send(ok({{"wallMs", double(clock_.wallMs())}, {"offsetMs", double(clock_.offsetMs())}}));
}

// A valid rule replaces any rule for the same operation, and the answer echoes the rule as stored.
void DevControl::setFault(const QJsonObject& body, LoggedReply& reply) {
    const FaultParse parsed = parseFault(body);
    if (!parsed.fault) {
        reply.send(controlError(400, "BAD_REQUEST", parsed.error));
        return;
    }
    faults_.set(*parsed.fault);
    reply.send(ok({{"fault", faultJson(*parsed.fault)}}));
}

// Defaults are count 1 and timeout 10,000 ms. Count must lie in 1..10,000 and timeout in
// 0..60,000. A missing "operation" becomes the empty string.
void DevControl::waitHeld(const QJsonObject& body, LoggedReply& reply) {
    const QString operation = body.value("operation").toString();
    const auto count = wholeNumber(body.value("count").isUndefined() ? QJsonValue(1) : body.value("count"), 10'000);
    const auto timeout =
        wholeNumber(body.value("timeoutMs").isUndefined() ? QJsonValue(10'000) : body.value("timeoutMs"), kMaxWaitMs);
    if (!count || *count < 1 || !timeout || *timeout < 0) {
        reply.send(controlError(400, "BAD_REQUEST", QStringLiteral("\"count\" and \"timeoutMs\" must be whole numbers")));
        return;
    }
    // If enough requests are already held, the answer goes out at once and no waiter or timer is
    // created.
    if (holds_.count(operation) >= *count) {
        reply.send(ok({{"held", holds_.count(operation)}, {"reached", true}}));
        return;
    }
    // Ids come from a counter that is never reset, so a stale timeout cannot match a later waiter.
    const quint64 id = nextWaiter_++;
    // The waiter keeps its own LoggedReply so the answer can be sent after this handler has
    // returned.
    waiters_.push_back(Waiter{id, operation, int(*count), reply});
    delays_.after(*timeout, [this, id] { finishWaiter(id); });
}

// Answers and removes each waiter whose operation now has at least its count held; `erase` returns
// the next iterator. Any timeout still scheduled for a removed waiter later finds no id.
void DevControl::heldChanged() {
    for (auto it = waiters_.begin(); it != waiters_.end();) {
        const int held = holds_.count(it->operation);
        if (held >= it->count) {
            it->reply.send(ok({{"held", held}, {"reached", true}}));
            it = waiters_.erase(it);
        } else {
            ++it;
        }
    }
}

// The timeout path: answers "reached": false with the current count. It does nothing if
// heldChanged or clear already answered this waiter.
void DevControl::finishWaiter(quint64 id) {
    for (auto it = waiters_.begin(); it != waiters_.end(); ++it) {
        if (it->id != id) continue;
        it->reply.send(ok({{"held", holds_.count(it->operation)}, {"reached", false}}));
        waiters_.erase(it);
        return;
    }
}

// Without a storage service, both storage controls answer 503.
void DevControl::signStorage(const QJsonObject& body, LoggedReply& reply, bool upload) {
    if (!hooks_.storage) {
        reply.send(controlError(503, "UNAVAILABLE", QStringLiteral("no storage")));
        return;
    }
    const QString key = body.value("key").toString();
    if (upload) {
        // A missing "size" means 0. The limit is the storage's maxObjectBytes, and a size outside
        // it skips signing and gives the same 400 as a refused key, type or hash.
        const auto size = wholeNumber(body.value("size").isUndefined() ? QJsonValue(0) : body.value("size"),
                                      hooks_.storage->options().maxObjectBytes);
        const auto target = size ? hooks_.storage->uploadTarget(key, body.value("contentType").toString(),
                                                                body.value("sha256").toString(), *size)
                                 : std::nullopt;
        if (!target) {
            reply.send(controlError(400, "BAD_REQUEST", QStringLiteral("cannot sign an upload of that key, type, hash or size")));
            return;
        }
        reply.send(ok({{"putUrl", target->putUrl},
                       {"putHeaders", QJsonArray::fromStringList(target->putHeaders)},
                       {"expiresAt", double(target->expiresAtMs)}}));
        return;
    }
    // A missing "ttlMs" passes nullopt to downloadUrl. A given one must lie in 1..604,800,000 ms,
    // which is seven days.
    std::optional<qint64> ttl;
    if (body.contains("ttlMs")) {
        ttl = wholeNumber(body.value("ttlMs"), 7LL * 24 * 60 * 60'000);
        if (!ttl || *ttl <= 0) {
            reply.send(controlError(400, "BAD_REQUEST", QStringLiteral("\"ttlMs\" must be a positive whole number")));
            return;
        }
    }
    const auto url = hooks_.storage->downloadUrl(key, ttl);
    if (!url) {
        reply.send(controlError(400, "BAD_REQUEST", QStringLiteral("not a storage key")));
        return;
    }
    reply.send(ok({{"url", url->url}, {"expiresAt", double(url->expiresAtMs)}}));
}

// Without a store hook, both session controls answer 503.
void DevControl::endSessions(const QJsonObject& body, LoggedReply& reply, bool expire) {
    if (!hooks_.store) {
        reply.send(controlError(503, "UNAVAILABLE", QStringLiteral("the school has no records")));
        return;
    }
    const SessionSelector selector{body.value("school").toString(), body.value("username").toString(),
                                   body.value("deviceKey").toString()};
    std::optional<dev::SignedOutReason> reason;
    // Only revoke needs a reason. It is validated before the store is touched and is trimmed and
    // upper-cased first, so " password_reset " is parsed as "PASSWORD_RESET".
    if (!expire) {
        reason = dev::parseSignedOutReason(body.value("reason").toString().trimmed().toUpper());
        if (!reason) {
            reply.send(controlError(400, "BAD_REQUEST", QStringLiteral("\"reason\" must be a SignedOutReason")));
            return;
        }
    }
    dev::SchoolStore& store = hooks_.store();
    const SelectedSessions sessions = selectSessions(store, selector);
    // An empty account id from selectSessions means no account matched the selector.
    if (sessions.accountId.isEmpty()) {
        reply.send(controlError(404, "NOT_FOUND", QStringLiteral("no such account")));
        return;
    }
    // Expiry ages the selected sessions by `sessionIdleMs` against the server clock's wall time
    // and does not call `sessionsEnded`.
    if (expire) {
        const int aged = ageSessions(store, sessions, clock_.wallMs(), hooks_.sessionIdleMs);
        reply.send(ok({{"expired", aged}}));
        return;
    }
    const int ended = revokeSessions(store, sessions, *reason, clock_.wallMs());
    // The hook fires only when at least one session actually ended.
    if (ended > 0 && hooks_.sessionsEnded) hooks_.sessionsEnded(sessions.accountId, *reason);
    reply.send(ok({{"ended", ended}}));
}

} // namespace vl::devserver
