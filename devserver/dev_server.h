#pragma once
// The local stand-in for the school's servers: one HTTP port on a loopback address carrying the
// GraphQL API, the WebSocket channels and the plain HTTP routes.
#include "common/http/http_server.h"
#include "common/random.h"
#include "devserver/dev_server_options.h"

#include <memory>

namespace vl::devserver {

class SchoolApi;

class DevServer {
public:
    explicit DevServer(DevServerOptions options, TimerFactory& timers = QtTimerFactory::instance(),
                       const Clock& clock = SystemClock::instance(), Random& random = SystemRandom::instance());
    ~DevServer();

    bool start();
    QString errorString() const { return http_.errorString(); }
    quint16 port() const { return http_.serverPort(); }
    QHostAddress address() const { return http_.serverAddress(); }
    const DevServerOptions& options() const { return options_; }
    SchoolApi& api() { return *api_; }

private:
    DevServerOptions options_;
    std::unique_ptr<SchoolApi> api_;
    HttpServer http_;
};

} // namespace vl::devserver
