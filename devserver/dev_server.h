#pragma once
// The local stand-in for the school's servers: one HTTP port on a loopback address carrying the
// GraphQL API, the WebSocket channels, the media stand-in (devserver/media), pre-signed storage and
// the plain HTTP routes, plus the test-control API when a control file is given.
#include "common/http/http_server.h"
#include "common/random.h"
#include "devserver/control/server_clock.h"
#include "devserver/dev_server_options.h"
#include "devserver/request_id.h"
#include "devserver/storage/storage_service.h"

#include <functional>
#include <memory>

namespace vl::rt::server { class RtServer; }
namespace vl::devserver::media { class MediaServer; }

namespace vl::devserver {

class DevControl;
class SchoolApi;

class DevServer {
public:
    // `clock` is the computer's clock; the school reads it through its own ServerClock, which the
    // test control may move.
    explicit DevServer(DevServerOptions options, TimerFactory& timers = QtTimerFactory::instance(),
                       const Clock& clock = SystemClock::instance(), Random& random = SystemRandom::instance());
    ~DevServer();

    // Listens, then (with a control file) writes the control secret. False with errorString().
    bool start();
    QString errorString() const;
    quint16 port() const { return http_.serverPort(); }
    QHostAddress address() const { return http_.serverAddress(); }
    // "http://127.0.0.1:<port>", once started.
    QString origin() const;
    const DevServerOptions& options() const { return options_; }

    SchoolApi& api() { return *api_; }
    ServerClock& clock() { return clock_; }
    StorageService& storage() { return storage_; }
    // Null without a control file.
    DevControl* control() { return control_.get(); }
    // For mounting further channels on the same port.
    HttpServer& http() { return http_; }
    rt::server::RtServer& rt() { return *rt_; }
    media::MediaServer& media() { return *media_; }

    // The school, storage and clock back to how they started.
    void resetToSeed();

private:
    using SyncHandler = std::function<HttpResponse(const HttpRequest&)>;
    // Registers a handler that answers at once; with the control, the request is logged.
    void serve(const QByteArray& method, const QByteArray& path, bool prefix, SyncHandler handler,
               HttpRouteOptions routeOptions = {});
    HttpResponse schoolLogo(const HttpRequest& request);

    DevServerOptions options_;
    ServerClock clock_;
    std::unique_ptr<SchoolApi> api_;
    StorageService storage_;
    CommandAnswers commandAnswers_;  // first answers of mutations, for requests sent again
    std::unique_ptr<DevControl> control_;
    HttpServer http_;  // its connections go before what their handlers use
    std::unique_ptr<rt::server::RtServer> rt_;  // the control channel; closed before the HTTP server
    std::unique_ptr<media::MediaServer> media_;  // the media stand-in; closed before the HTTP server
    QString error_;
};

} // namespace vl::devserver
