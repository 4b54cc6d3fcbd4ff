#pragma once
// The GraphQL client as a window builds it, over real sockets: ApiClient on NetworkTransport, its
// credentials from a fake shell's credential store. Waits run the event loop; nothing sleeps.
#include "app/api/api_client.h"
#include "app/api/network_transport.h"
#include "app/bridge/testing/capture.h"
#include "common/http/testing/http_test_client.h"
#include "common/testing/fake_time.h"

#include <QJsonDocument>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <vector>

namespace vl::api::live {

inline constexpr char kLiveToken[] = "tok-live_1.2~3";
inline constexpr char kLiveDeviceKey[] = "dk-live-0123456789abcdef";

// The demo school's teacher whom the tests sign in.
inline constexpr char kSchool[] = "demo";
inline constexpr char kTeacher[] = "huong.nguyen";
inline constexpr char kTeacherId[] = "gv-huong";
inline constexpr char kPassword[] = "Bangxanh2025";

// Passes requests through and keeps what went out and what came back.
class RecordingTransport final : public Transport {
public:
    explicit RecordingTransport(Transport& inner) : inner_(inner) {}
    struct Exchange {
        HeaderList sent;
        QByteArray body;
        TransportReply reply;
    };
    void send(const TransportRequest& request, std::function<void(const TransportReply&)> reply) override {
        inner_.send(request, [this, sent = request.headers, body = request.body,
                              reply = std::move(reply)](const TransportReply& r) {
            exchanges.push_back({sent, body, r});
            reply(r);
        });
    }
    std::vector<Exchange> exchanges;

private:
    Transport& inner_;
};

inline QByteArray headerOf(const HeaderList& headers, const QByteArray& name) {
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    return {};
}

struct Results {
    std::vector<ApiResult> all;
    ApiDone done() {
        return [this](const ApiResult& r) { all.push_back(r); };
    }
    bool waitFor(std::size_t n, int timeoutMs = 20'000) {
        return vl::testing::RawHttpClient::waitUntil([&] { return all.size() >= n; }, timeoutMs);
    }
};

// A client pointed at `endpoint`, with the device key and (unless `token` is none) a session
// token in its credential store; its answers pass through `guard` when one is given.
class LiveClient {
public:
    explicit LiveClient(const QUrl& endpoint, int timeoutMs = 10'000,
                        std::optional<QString> token = QString::fromLatin1(kLiveToken), AnswerGuard* guard = nullptr) {
        shell.secrets = {{"device-key", kLiveDeviceKey}};
        if (token) shell.secrets.insert("session-token", *token);
        ApiClientConfig c;
        c.endpoint = endpoint;
        c.transport = &recording;
        c.credentials = &credentials;
        c.timeoutMs = timeoutMs;
        c.guard = guard;
        client = std::make_unique<ApiClient>(c);
        client->setSessionLostHooks({.navigate = [this](const QString& route) { routes << route; }});
    }
    // Sends and waits; the credential store answers through the fake shell.
    ApiResult run(const QString& operation, const QJsonObject& variables = {}) {
        Results r;
        client->execute(operation, variables, r.done());
        bridge::testing::settle(shell);
        EXPECT_TRUE(r.waitFor(1));
        return r.all.empty() ? ApiResult{} : r.all.front();
    }

    QTemporaryDir dir;
    bridge::testing::FakeInvoker shell;
    vl::testing::FakeRandom random;
    bridge::DeviceKeyStore deviceKeys{random};
    bridge::Bridge bridge{[this] {
        bridge::BridgeConfig c;
        c.invoker = &shell;
        c.windowLabel = "main";
        c.deviceKeys = &deviceKeys;
        c.settingsPath = dir.filePath("settings.ini");
        return c;
    }()};
    SessionCredentials credentials{bridge};
    NetworkTransport network;
    RecordingTransport recording{network};
    std::unique_ptr<ApiClient> client;
    QStringList routes;
};

// Signs the demo teacher in as the sign-in screen does and stores the token; the token, or empty.
inline QString signIn(LiveClient& live) {
    const QJsonObject input{{"username", kTeacher},
                            {"password", kPassword},
                            {"schoolCode", kSchool},
                            {"surface", "CLASSROOM"},
                            {"client", "WEB"},
                            {"device", QJsonObject{{"platform", "MACOS"}, {"label", "Máy thử"}}}};
    const ApiResult result = live.run("ClassroomLogin", {{"input", input}});
    const QJsonObject login = result.data.value("login").toObject();
    EXPECT_EQ(login.value("status").toString(), "OK") << QJsonDocument(result.data).toJson().toStdString();
    const QString token = login.value("sessionToken").toString();
    if (token.isEmpty()) return {};
    live.credentials.setToken(token);
    bridge::testing::settle(live.shell);
    EXPECT_EQ(live.credentials.token(), token);
    return token;
}

} // namespace vl::api::live
