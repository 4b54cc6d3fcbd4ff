/*
 * Wires one HTTP server to everything the local school server answers: the school API behind
 * GraphQL, school logos, pre-signed storage, the control channel (rt) and the media server, plus
 * the test-control routes when a control file is set. The constructor builds each part and hooks
 * its callbacks back into the school's store, so rt authenticates and authorizes against the
 * store's sessions and the API's notices flow out through rt. Routes added through serve answer at
 * once and are logged by the control's request log. start must follow construction: it loads the
 * media key, listens, then derives URLs from the bound origin and writes the control secret.
 */
#include "devserver/dev_server.h"

#include "common/school_code.h"
#include "devserver/control/control_secret.h"
#include "devserver/control/dev_control.h"
#include "devserver/control/rt_control.h"
#include "devserver/domain/day_schedule.h"
#include "devserver/graphql_route.h"
#include "devserver/media/media_control.h"
#include "devserver/media/media_server.h"
#include "devserver/domain/secret_tokens.h"
#include "devserver/domain/session_access.h"
#include "devserver/request_id.h"
#include "devserver/room_control.h"
#include "devserver/rt/rt_server.h"
#include "devserver/school_api.h"

#include <QFile>


namespace vl::devserver {
namespace {

// WebSocket channels whose servers are not built yet; an upgrade to them is answered with 503.
const QByteArray kPendingChannels[] = {"/edu/collab"};

} // namespace

// api_ is built from clock_, not from clock, so the school reads the movable ServerClock; this
// only works because clock_ is declared before api_, and options_ before both, so options_.demo is
// already set.
DevServer::DevServer(DevServerOptions options, TimerFactory& timers, const Clock& clock, Random& random)
    : options_(std::move(options)), clock_(clock), api_(std::make_unique<SchoolApi>(clock_, random, options_.demo)),
      storage_(clock_), commandAnswers_(clock_), http_(HttpServerOptions{}, timers, clock_) {
    // The control API exists only with a control file; otherwise control_ stays null and every
    // later use of it checks for that.
    if (!options_.controlFile.isEmpty()) {
        ControlHooks hooks;
        // The hook reaches the store through api_ on every call instead of holding a reference to
        // it.
        hooks.store = [this]() -> dev::SchoolStore& { return api_->store(); };
        hooks.resetSchool = [this] { resetToSeed(); };
        hooks.storage = &storage_;
        hooks.sessionIdleMs = dev::SignInPolicy{}.sessionIdleMs;
        // Sessions ended from the control API also end their control-channel connections.
        hooks.sessionsEnded = [this](const QString& accountId, dev::SignedOutReason reason) {
            // rt_ is created further down in this constructor, hence the null check; the reason's
            // enum name in lower case becomes the revocation reason.
            if (rt_) rt_->revokeAccount(accountId, dev::enumName(reason).toLower());
        };
        // install puts the control routes on http_ before any of the school's own routes are
        // added.
        control_ = std::make_unique<DevControl>(newControlSecret(), clock_, timers, std::move(hooks));
        control_->install(http_);
    }

    // The health check is an exact-path route (prefix false) and needs neither the store nor the
    // control.
    serve("GET", "/healthz", false, [](const HttpRequest&) {
        return HttpResponse::json(200, QJsonObject{{"ok", true}, {"version", QStringLiteral(VELINORA_VERSION)}});
    });
    // GraphQL gets the control pointer, which is null without a control file, and the shared
    // commandAnswers_.
    installGraphqlRoute(http_, *api_, commandAnswers_, control_.get());
    // School logos: /edu/school-logo/<code>, the version query is only for caches.
    serve("GET", "/edu/school-logo/", true, [this](const HttpRequest& request) { return schoolLogo(request); });
    // PUT bodies are capped at the storage's largest object size through the route options, so the
    // HTTP server can refuse an oversized upload before handlePut runs.
    const HttpRouteOptions storageLimit{.maxBodyBytes = storage_.options().maxObjectBytes};
    serve("PUT", kStoragePrefix, true, [this](const HttpRequest& request) { return storage_.handlePut(request); },
          storageLimit);
    serve("GET", kStoragePrefix, true, [this](const HttpRequest& request) { return storage_.handleGet(request); });
    // The control channel: a bearer token is a session of the school's store.
    rt::server::RtServerHooks rtHooks;
    // The token is matched by its secret digest against the store's sessions; an unknown token
    // yields no account. The digest in hex goes into AccountInfo next to the account id.
    rtHooks.authenticate = [this](const QString& token) -> std::optional<rt::server::AccountInfo> {
        const QByteArray digest = dev::secretDigest(token);
        const dev::Session* session = api_->store().session(digest);
        if (!session) return std::nullopt;
        return rt::server::AccountInfo{session->accountId, QString::fromLatin1(digest.toHex())};
    };
    // Only people of the session's class watch it; only its main teacher is held to the host's pings.
    rtHooks.mayWatch = [this](const rt::server::AccountInfo& account, const QString& sessionId) {
        return dev::mayWatchSession(api_->store(), account.accountId, sessionId);
    };
    rtHooks.isHost = [this](const rt::server::AccountInfo& account, const QString& sessionId) {
        // Host status is judged at the school clock's wall time, so moving that clock through test
        // control changes the answer.
        return dev::isSessionHost(api_->store(), account.accountId, sessionId, clock_.wallMs());
    };
    rt_ = std::make_unique<rt::server::RtServer>(std::move(rtHooks), timers, clock_);
    rt_->mount(http_);
    // What commands change in a session reaches the session's watchers.
    api_->notices().setSink([this](const QString& sessionId, const QJsonObject& notice) {
        if (rt_) rt_->notify(sessionId, notice);
    });
    api_->notices().setTargetSinks(
        [this](const QString& signInKey, const QJsonObject& notice) {
            if (rt_) rt_->notifySignIn(signInKey, notice);
        },
        [this](const QString& accountId, const QJsonObject& notice) {
            if (rt_) rt_->notifyAccount(accountId, notice);
        });
    // The media stand-in: a class session's room is open while the session has not ended (the
    // tokens' own expiry bounds the rest).
    media::MediaServerHooks mediaHooks;
    mediaHooks.classRoomOpen = [this](const QString& room) {
        const dev::SchoolStore& store = api_->store();
        // A room counts as open only when its name resolves to a class session's lesson and that
        // session has no end time; an unknown room fails the first test.
        return dev::lessonOfSession(store, room, {}).has_value() && !store.classSessions().state(room).endedAtMs;
    };
    // The media server is given api_->media(), the same token object that start later configures
    // with the key, key id and URL.
    media_ = std::make_unique<media::MediaServer>(api_->media(), std::move(mediaHooks), timers, clock_, random,
                                                  media::MediaServerOptions{.serverVersion = QStringLiteral(VELINORA_VERSION)});
    media_->mount(http_);
    // The rt, media and room control routes need rt_ and media_, so they are installed only after
    // both exist and only with a control file.
    if (control_) {
        installRtControl(*control_, http_, *rt_);
        installMediaControl(*control_, http_, *media_, random);
        installRoomControl(*control_, http_, *api_, random, [this](const QString& signInKey, const QString& reason) {
            if (rt_) rt_->revokeSession(signInKey, reason);
        });
    }
    // Each pending channel gets an exact GET route that answers 503 to any request, upgrade or
    // not.
    for (const QByteArray& path : kPendingChannels) {
        serve("GET", path, false, [](const HttpRequest&) {
            return HttpResponse::error(503, "this channel is not available yet");
        });
    }
    // Every answer names its request, including the server's own refusals (404, 413 …), which the
    // request log records here; answers of the routes above were logged by them.
    DevControl* control = control_.get();
    // The filter captures the raw control pointer, null without a control file, and runs on every
    // response.
    http_.setResponseFilter([control](const HttpRequestHead& request, HttpResponse& response) {
        if (!response.headers.contains("x-request-id")) {
            // An existing X-Request-ID on the response is left alone; otherwise one is made from
            // the request's own header value through requestIdFor.
            response.headers.set("X-Request-ID", requestIdFor(request.headers.value("x-request-id")));
        }
        // Routes that already logged their request set the marker header; it is stripped here so
        // it never reaches the client, and only responses without it are logged.
        if (response.headers.contains(kLoggedMarkerHeader)) {
            response.headers.remove(kLoggedMarkerHeader);
        } else if (control) {
            control->log().record(request, response.status);
        }
    });
}

DevServer::~DevServer() {
    // The sinks capture this and call into rt_, so they are emptied before any member is
    // destroyed.
    api_->notices().setSink({});  // the control channel goes first
    api_->notices().setTargetSinks({}, {});
}

void DevServer::serve(const QByteArray& method, const QByteArray& path, bool prefix, SyncHandler handler,
                      HttpRouteOptions routeOptions) {
    // Wraps a synchronous handler as an asynchronous route: LoggedReply opens a log entry only
    // when the control exists (entry 0 otherwise) and sends the handler's response through out.
    HttpHandler route = [this, handler = std::move(handler)](const HttpRequest& request, HttpResponder& out) {
        RequestLog* log = control_ ? &control_->log() : nullptr;
        LoggedReply reply(log, log ? log->begin(request) : 0, out);
        reply.send(handler(request));
    };
    // A prefix route matches every path under `path`; otherwise only the exact path matches.
    if (prefix) http_.routePrefix(method, path, std::move(route), routeOptions);
    else http_.route(method, path, std::move(route), routeOptions);
}

HttpResponse DevServer::schoolLogo(const HttpRequest& request) {
    // Everything after the route prefix is the code, e.g. "/edu/school-logo/abc" gives "abc".
    const QString code = QString::fromUtf8(request.path.mid(int(qstrlen("/edu/school-logo/"))));
    // The code is validated before the store lookup; an invalid code, an unknown school and a
    // school without a logo all end in the same 404.
    const dev::School* school = isValidSchoolCode(code) ? api_->store().school(code) : nullptr;
    if (!school || school->logo.isEmpty()) return HttpResponse::error(404, "no such logo");
    HttpResponse response;
    response.status = 200;
    response.headers.set("Content-Type", school->logoMime.toUtf8());
    // Logos may be cached publicly for one day (86400 s).
    response.headers.set("Cache-Control", "public, max-age=86400");
    response.body = school->logo;
    return response;
}

bool DevServer::start() {
    error_.clear();
    // The key file is optional; when given, its trimmed contents must be at least 16 bytes or
    // start fails before listening.
    if (!options_.mediaKeyFile.isEmpty()) {
        QFile file(options_.mediaKeyFile);
        const QByteArray key = file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
        if (key.size() < 16) {
            error_ = QStringLiteral("the media key file %1 is unreadable or holds fewer than 16 bytes").arg(options_.mediaKeyFile);
            return false;
        }
        api_->media().setKey(key);
    }
    // The key id is set whether or not a key file was read.
    api_->media().setKeyId(options_.mediaKeyId);
    // A listen failure leaves error_ empty, so errorString falls back to the HTTP server's own
    // error.
    if (!http_.listen(options_.bind, options_.port)) return false;
    // The origin carries the port actually bound (port 0 lets the system pick one), so storage's
    // public origin and the media URL can only be set after listen.
    storage_.setPublicOrigin(origin());
    // Without another media server, tokens send the client to this server's own stand-in (/rtc).
    api_->media().setUrl(options_.mediaUrl.isEmpty() ? QStringLiteral("ws") + origin().mid(4) : options_.mediaUrl);
    if (control_) {
        // The secret is written last; if writing fails the server is closed again, so a failed
        // start leaves nothing listening.
        error_ = writeControlSecret(options_.controlFile, control_->secret());
        if (!error_.isEmpty()) {
            http_.close();
            return false;
        }
    }
    return true;
}

QString DevServer::errorString() const {
    // error_ holds this class's own failures; when it is empty the HTTP server's error is
    // reported.
    return error_.isEmpty() ? http_.errorString() : error_;
}

QString DevServer::origin() const {
    const QHostAddress address = http_.serverAddress();
    const QString host = address.protocol() == QAbstractSocket::IPv6Protocol
                             ? QStringLiteral("[%1]").arg(address.toString())
                             : address.toString();
    return QStringLiteral("http://%1:%2").arg(host).arg(http_.serverPort());
}

void DevServer::resetToSeed() {
    // Each part is reset in turn; commandAnswers_ is cleared so a repeated mutation cannot get an
    // answer stored before the reset.
    clock_.reset();
    api_->resetToSeed();
    storage_.reset();
    commandAnswers_.clear();
}

} // namespace vl::devserver
