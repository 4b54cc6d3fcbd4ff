#pragma once
// The life cycle of the control connection as a state machine: every event takes the state and
// returns the plan of what to do (open, send, close, arm timers, report). The connection object
// applies the plans; nothing here touches a socket or a timer.
#include "rt/bus_health.h"
#include "rt/rt_constants.h"
#include "rt/rt_message.h"
#include "rt/version_floors.h"

#include <QByteArray>
#include <QStringList>
#include <functional>
#include <map>
#include <optional>
#include <variant>
#include <vector>

namespace vl::rt {

namespace act {
// Ask for the subprotocol list of attempt `socket` (answered by subprotocolsArrived).
struct FetchSubprotocols { quint64 socket; };
// Open attempt `socket` with these subprotocols (answered by socketOpened / socketClosed / openFailed).
struct Open { quint64 socket; QStringList subprotocols; };
struct Send { quint64 socket; QByteArray frame; };
// Forget the socket and close it (an attempt that never opened is dropped without a close frame).
struct Close { quint64 socket; int code; QString reason; };
struct ArmRetry { qint64 delayMs; int attempt; };
struct CancelRetry {};
struct ArmDialTimeout { quint64 socket; qint64 delayMs; };
struct CancelDialTimeout {};
// (Re)start the repeating ping timer.
struct StartPing { qint64 periodMs; };
struct StopPing {};
struct ReportOnline { bool online; };
struct ReportBus { BusHealth health; };
struct ReportRevoked { QString reason; };
struct Deliver { RtMessage message; };
struct Debug { QString line; };
} // namespace act

using RtAction = std::variant<act::FetchSubprotocols, act::Open, act::Send, act::Close, act::ArmRetry, act::CancelRetry,
                              act::ArmDialTimeout, act::CancelDialTimeout, act::StartPing, act::StopPing,
                              act::ReportOnline, act::ReportBus, act::ReportRevoked, act::Deliver, act::Debug>;
using RtPlan = std::vector<RtAction>;

struct RtState {
    bool stopped = true;
    bool dialling = false;
    quint64 socket = 0; // current attempt or connection; 0 = none
    bool open = false;
    quint64 lastSocket = 0;
    int attempt = 0;
    qint64 pingMs = kPingMs;
    bool pinging = false;
    BusHealth bus = BusHealth::Unknown;
    bool pageClosed = false; // the page's own hiding stopped the client
    bool revoked = false;
    // Watched sessions with the number of screens watching each.
    std::map<QString, int> watchers;
    VersionFloors floors;
    qsizetype maxFrameBytes = kMaxFrameBytes;

    // True while the main teacher's cadence is in force (ping at once when it starts, after watches).
    bool hostCadence() const { return pingMs <= kHostPingMs; }
};

// Draws a uniform value in [0, 1) for a back-off; called only when a retry is planned.
using Draw = std::function<double()>;

namespace kernel {

RtPlan start(RtState& s);
RtPlan stop(RtState& s);
RtPlan watch(RtState& s, const QString& sessionId);
RtPlan unwatch(RtState& s, const QString& sessionId);
RtPlan setPingMs(RtState& s, qint64 ms);
// The operating system reports the network back.
RtPlan networkOnline(RtState& s);
// The page is hidden for good (window closing, quitting): bye, then stop.
RtPlan pageHidden(RtState& s);
// The page is shown again after the client stopped on hiding.
RtPlan pageShown(RtState& s);

RtPlan subprotocolsArrived(RtState& s, quint64 socket, const std::optional<QStringList>& subprotocols, const Draw& draw);
RtPlan openFailed(RtState& s, quint64 socket, const Draw& draw);
RtPlan dialTimedOut(RtState& s, quint64 socket, const Draw& draw);
RtPlan socketOpened(RtState& s, quint64 socket);
RtPlan socketClosed(RtState& s, quint64 socket, int code, const QString& reason, const Draw& draw);
RtPlan textReceived(RtState& s, quint64 socket, const QString& text);
RtPlan binaryReceived(RtState& s, quint64 socket);
RtPlan pingTick(RtState& s);
RtPlan retryFired(RtState& s);

} // namespace kernel
} // namespace vl::rt
