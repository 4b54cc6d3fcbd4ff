#pragma once
// The loopback test-control API of the local school, under /edu/_control/. Every request must come
// from a loopback address and carry the run's secret in X-Control-Secret. It moves the server
// clock, plants failures per GraphQL operation (applied by the GraphQL route), holds and releases
// requests (or only their answers), ends sessions, serves the request log and puts everything back
// to the seed.
//
//   GET  clock                        {"wallMs","offsetMs"}
//   POST clock         {"wallMs"} | {"shiftMs"} | {"offsetMs"} | {"reset":true}
//   GET  faults                       {"faults":[…]}
//   POST faults        a rule (see fault_table.h)
//   POST faults/clear  {"operation"?}  {"cleared":n}
//   GET  held                         {"held":[{"id","operation","since"}]}
//   POST held/wait     {"operation"?, "count"?, "timeoutMs"?}  {"held":n,"reached":bool}
//   POST release       {"operation"?}  {"released":n}
//   POST sessions/revoke {"username","school"?,"deviceKey"?,"reason"}  {"ended":n}
//   POST sessions/expire {"username","school"?,"deviceKey"?}           {"expired":n}
//   GET  log?after=ID                 {"entries":[…],"lastId":n}
//   POST log/clear
//   POST storage/upload-target {"key","contentType","sha256"?,"size"?}  {"putUrl","putHeaders","expiresAt"}
//   POST storage/download-url  {"key","ttlMs"?}                         {"url","expiresAt"}
//   POST reset
// The control channel's routes (rt/…) are added by installRtControl (rt_control.h), the media
// stand-in's (media/…) by installMediaControl (devserver/media/media_control.h).
#include "common/http/http_server.h"
#include "common/timer.h"
#include "devserver/control/delayed_calls.h"
#include "devserver/control/fault_table.h"
#include "devserver/control/held_requests.h"
#include "devserver/control/logged_reply.h"
#include "devserver/control/request_log.h"
#include "devserver/control/server_clock.h"
#include "devserver/domain/school_store.h"
#include "devserver/storage/storage_service.h"

#include <QByteArray>
#include <functional>
#include <list>
#include <vector>

namespace vl::devserver {

inline constexpr char kControlPrefix[] = "/edu/_control/";
inline constexpr char kControlSecretHeader[] = "X-Control-Secret";

struct ControlHooks {
    // The school's records as they are now.
    std::function<dev::SchoolStore&()> store;
    // Puts the school, storage and clock back to the seed (faults, holds and log are the control's own).
    std::function<void()> resetSchool;
    // The control ended the sessions of an account (channels holding them may close them).
    std::function<void(const QString& accountId, dev::SignedOutReason reason)> sessionsEnded;
    // Signs storage URLs on request (the school API's resolvers do the same); none: 503.
    StorageService* storage = nullptr;
    // How long a session may stay unused (sessions/expire ages them by this much).
    qint64 sessionIdleMs = 30LL * 24 * 60 * 60'000;
};

class DevControl {
public:
    DevControl(QByteArray secret, ServerClock& clock, TimerFactory& timers, ControlHooks hooks);
    ~DevControl();
    DevControl(const DevControl&) = delete;
    DevControl& operator=(const DevControl&) = delete;

    void install(HttpServer& server);

    // A control request: its parsed JSON body (empty without one) and the reply to send once.
    using Handler = std::function<void(const HttpRequest&, const QJsonObject& body, LoggedReply& reply)>;
    // Adds the control `name` (under kControlPrefix) behind the same loopback and secret checks,
    // logged like every other control request.
    void add(HttpServer& server, const QByteArray& method, const QByteArray& name, Handler handler);
    // Runs `listener` whenever the control is put back to empty (reset).
    void addClearListener(std::function<void()> listener) { clearListeners_.push_back(std::move(listener)); }
    // The school's records; null when the server has none.
    dev::SchoolStore* store() { return hooks_.store ? &hooks_.store() : nullptr; }

    const QByteArray& secret() const { return secret_; }
    ServerClock& clock() { return clock_; }
    FaultTable& faults() { return faults_; }
    HeldRequests& holds() { return holds_; }
    DelayedCalls& delays() { return delays_; }
    RequestLog& log() { return log_; }

    // Faults, holds (released), waiting calls and the log back to empty; then the clear listeners.
    void clear();

private:
    struct Waiter {
        quint64 id = 0;
        QString operation;
        int count = 1;
        LoggedReply reply;
    };

    bool allowed(const HttpRequest& request) const;

    void setClock(const QJsonObject& body, LoggedReply& reply);
    void setFault(const QJsonObject& body, LoggedReply& reply);
    void waitHeld(const QJsonObject& body, LoggedReply& reply);
    void endSessions(const QJsonObject& body, LoggedReply& reply, bool expire);
    void signStorage(const QJsonObject& body, LoggedReply& reply, bool upload);
    void heldChanged();
    void finishWaiter(quint64 id);

    QByteArray secret_;
    ServerClock& clock_;
    ControlHooks hooks_;
    FaultTable faults_;
    HeldRequests holds_;
    DelayedCalls delays_;
    RequestLog log_;
    std::list<Waiter> waiters_;
    std::vector<std::function<void()>> clearListeners_;
    quint64 nextWaiter_ = 1;
};

HttpResponse controlError(int status, const QByteArray& code, const QString& message);
// A 200 answer: `body` with "ok": true.
HttpResponse controlOk(const QJsonObject& body = {});

} // namespace vl::devserver
