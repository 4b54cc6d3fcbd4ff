/*
 * Drives the control connection with pure functions over RtState: each event checks its socket
 * number against the current one, updates the flags and returns a plan whose order is the order
 * the actions must run. Socket numbers only grow, so events from an abandoned attempt do nothing.
 * A loss forgets the socket, reports offline with unknown bus health and schedules a retry unless
 * stopped; a session-invalid close or a revocation notice stops for good.
 */
#include "rt/connection_kernel.h"

#include "rt/backoff.h"
#include "rt/revoked_reason.h"

namespace vl::rt::kernel {
namespace {

void append(RtPlan& plan, RtPlan more) {
    for (auto& a : more) plan.push_back(std::move(a));
}

// Reports only on a change, so repeated calls while offline add no duplicate ReportOnline; setBus
// and stopPing follow the same rule.
void setOnline(RtState& s, RtPlan& plan, bool online) {
    if (s.open == online) return;
    s.open = online;
    plan.push_back(act::ReportOnline{online});
}

void setBus(RtState& s, RtPlan& plan, BusHealth health) {
    if (s.bus == health) return;
    s.bus = health;
    plan.push_back(act::ReportBus{health});
}

void stopPing(RtState& s, RtPlan& plan) {
    if (!s.pinging) return;
    s.pinging = false;
    plan.push_back(act::StopPing{});
}

// The socket is gone: forget it, stop its timers, report offline with unknown bus health.
void forgetSocket(RtState& s, RtPlan& plan) {
    s.socket = 0;
    s.dialling = false;
    stopPing(s, plan);
    plan.push_back(act::CancelDialTimeout{});
    setOnline(s, plan, false);
    setBus(s, plan, BusHealth::Unknown);
}

void scheduleRetry(RtState& s, RtPlan& plan, const Draw& draw) {
    // The count grows before the delay is drawn, so the first retry after attempt was reset to 0
    // uses attempt 1, a wait in [0, 1000) ms; with no draw function the wait is the bottom of the
    // window.
    ++s.attempt;
    plan.push_back(act::ArmRetry{reconnectDelayMs(s.attempt, draw ? draw() : 0.0), s.attempt});
}

// A connection attempt failed or the connection was lost (not for good).
RtPlan lose(RtState& s, const QString& why, const Draw& draw) {
    RtPlan plan;
    plan.push_back(act::Debug{QStringLiteral("connection lost (%1)").arg(why)});
    forgetSocket(s, plan);
    if (!s.stopped) scheduleRetry(s, plan, draw);
    return plan;
}

RtPlan connect(RtState& s) {
    if (s.stopped || s.socket != 0) return {};
    // lastSocket starts at 0 and is pre-incremented, so numbers start at 1 and 0 keeps meaning no
    // socket.
    s.socket = ++s.lastSocket;
    s.dialling = true;
    return {act::FetchSubprotocols{s.socket}, act::ArmDialTimeout{s.socket, kDialTimeoutMs}};
}

void sendPing(const RtState& s, RtPlan& plan) {
    plan.push_back(act::Send{s.socket, pingFrame()});
}

void startPing(RtState& s, RtPlan& plan) {
    s.pinging = true;
    plan.push_back(act::StartPing{s.pingMs});
    if (s.hostCadence()) sendPing(s, plan);
}

bool current(const RtState& s, quint64 socket) {
    return socket != 0 && socket == s.socket;
}

} // namespace

RtPlan start(RtState& s) {
    if (!s.stopped) return {};
    s.stopped = false;
    s.revoked = false;
    s.pageClosed = false;
    return connect(s);
}

RtPlan stop(RtState& s) {
    RtPlan plan;
    s.stopped = true;
    plan.push_back(act::CancelRetry{});
    if (s.socket != 0) plan.push_back(act::Close{s.socket, kCloseNormal, QStringLiteral("bye")});
    forgetSocket(s, plan);
    return plan;
}

RtPlan watch(RtState& s, const QString& sessionId) {
    if (sessionId.isEmpty()) return {};
    // Only the first screen for a session sends a watch frame; under host cadence a ping follows
    // right behind it.
    if (s.watchers[sessionId]++ > 0) return {};
    RtPlan plan;
    if (s.open) {
        plan.push_back(act::Send{s.socket, watchFrame(sessionId)});
        if (s.pinging && s.hostCadence()) sendPing(s, plan);
    }
    return plan;
}

RtPlan unwatch(RtState& s, const QString& sessionId) {
    const auto it = s.watchers.find(sessionId);
    if (it == s.watchers.end()) return {};
    if (--it->second > 0) return {};
    // Version floors are forgotten only when the last screen leaves; an unknown id changes
    // nothing.
    s.watchers.erase(it);
    s.floors.forget(sessionId);
    RtPlan plan;
    if (s.open) plan.push_back(act::Send{s.socket, unwatchFrame(sessionId)});
    return plan;
}

RtPlan setPingMs(RtState& s, qint64 ms) {
    if (ms <= 0 || ms == s.pingMs) return {};
    s.pingMs = ms;
    RtPlan plan;
    // When not open, the new period is only stored, and socketOpened's startPing uses it.
    if (s.open) startPing(s, plan);
    return plan;
}

RtPlan networkOnline(RtState& s) {
    // Acts only while waiting for a retry: the attempt count resets and the pending retry is
    // cancelled so the dial starts now.
    if (s.stopped || s.socket != 0 || s.dialling) return {};
    s.attempt = 0;
    RtPlan plan{act::CancelRetry{}};
    append(plan, connect(s));
    return plan;
}

RtPlan pageHidden(RtState& s) {
    if (s.stopped) return {};
    RtPlan plan;
    // The bye frame goes out before stop's Close; pageClosed records that hiding, not stop or
    // revocation, ended the run, so pageShown restarts only in this case.
    if (s.open) plan.push_back(act::Send{s.socket, byeFrame()});
    append(plan, stop(s));
    s.pageClosed = true;
    return plan;
}

RtPlan pageShown(RtState& s) {
    if (!s.pageClosed) return {};
    s.pageClosed = false;
    return start(s);
}

RtPlan subprotocolsArrived(RtState& s, quint64 socket, const std::optional<QStringList>& subprotocols,
                           const Draw& draw) {
    if (!current(s, socket) || s.open) return {};
    // No subprotocols counts as a failed attempt and schedules a retry.
    if (!subprotocols) return lose(s, QStringLiteral("no usable session token"), draw);
    return {act::Open{socket, *subprotocols}};
}

RtPlan openFailed(RtState& s, quint64 socket, const Draw& draw) {
    if (!current(s, socket)) return {};
    return lose(s, QStringLiteral("the socket could not be created"), draw);
}

RtPlan dialTimedOut(RtState& s, quint64 socket, const Draw& draw) {
    if (!current(s, socket) || s.open) return {};
    // Close is planned before lose, because lose clears the socket number.
    RtPlan plan{act::Close{socket, kCloseNormal, QString()}};
    append(plan, lose(s, QStringLiteral("no answer in time"), draw));
    return plan;
}

RtPlan socketOpened(RtState& s, quint64 socket) {
    if (!current(s, socket) || s.open) return {};
    RtPlan plan;
    s.dialling = false;
    // The attempt count resets, so a later loss starts again at attempt 1's window.
    s.attempt = 0;
    plan.push_back(act::CancelDialTimeout{});
    // Every watched session is sent again on each new socket, in the map's key order.
    for (const auto& [sessionId, count] : s.watchers) plan.push_back(act::Send{socket, watchFrame(sessionId)});
    s.open = true; // reported below, after the watches went out and the ping started
    startPing(s, plan);
    plan.push_back(act::ReportOnline{true});
    return plan;
}

RtPlan socketClosed(RtState& s, quint64 socket, int code, const QString& reason, const Draw& draw) {
    if (!current(s, socket)) return {};
    // Any other close code retries; the session-invalid code stops the client, marks it revoked
    // and cancels any retry.
    if (code != kCloseSessionInvalid) return lose(s, QStringLiteral("close %1").arg(code), draw);
    RtPlan plan;
    forgetSocket(s, plan);
    s.stopped = true;
    s.revoked = true;
    plan.push_back(act::CancelRetry{});
    plan.push_back(act::ReportRevoked{revokedReasonFromClose(reason)});
    return plan;
}

RtPlan textReceived(RtState& s, quint64 socket, const QString& text) {
    if (!current(s, socket) || !s.open) return {};
    ParsedFrame parsed = parseServerFrame(text, s.maxFrameBytes);
    if (const auto* rejected = std::get_if<FrameRejection>(&parsed)) {
        QString line = QStringLiteral("frame ignored: %1").arg(describe(rejected->problem));
        if (!rejected->type.isEmpty()) line += QStringLiteral(" (%1)").arg(rejected->type);
        if (!rejected->detail.isEmpty()) line += QStringLiteral(" [%1]").arg(rejected->detail);
        return {act::Debug{line}};
    }
    RtMessage message = std::get<RtMessage>(std::move(parsed));
    RtPlan plan;
    if (message.type == QLatin1String("bus.status")) {
        // A missing or non-bool ok reads as false and so as Unhealthy.
        setBus(s, plan, message.body.value(QLatin1String("ok")).toBool() ? BusHealth::Healthy : BusHealth::Unhealthy);
        return plan;
    }
    if (message.type == QLatin1String("pong")) {
        const QJsonValue ok = message.body.value(QLatin1String("bus_ok"));
        // Unlike bus.status, a pong goes on past this point to the version floors and delivery.
        if (ok.isBool()) setBus(s, plan, ok.toBool() ? BusHealth::Healthy : BusHealth::Unhealthy);
    }
    if (message.type == QLatin1String("session.revoked")) {
        // stop replaces the plan, which is still empty here, since a session.revoked frame skips
        // the pong branch.
        plan = stop(s);
        s.revoked = true;
        plan.push_back(act::ReportRevoked{revokedReasonFromNotice(message.body.value(QLatin1String("reason")).toString())});
        return plan;
    }
    // Messages that the version floors do not admit are dropped with a debug line.
    if (!s.floors.admit(message)) {
        plan.push_back(act::Debug{QStringLiteral("stale %1 dropped").arg(message.type)});
        return plan;
    }
    plan.push_back(act::Deliver{std::move(message)});
    return plan;
}

RtPlan binaryReceived(RtState& s, quint64 socket) {
    if (!current(s, socket)) return {};
    return {act::Debug{QStringLiteral("binary frame ignored")}};
}

RtPlan pingTick(RtState& s) {
    if (!s.open || !s.pinging) return {};
    RtPlan plan;
    sendPing(s, plan);
    return plan;
}

RtPlan retryFired(RtState& s) {
    if (s.stopped) return {};
    return connect(s);
}

} // namespace vl::rt::kernel
