#pragma once
// A signed-in window's GraphQL path for tests: a fake shell holding a session token and a device
// key, the bridge and credential reader over it, a hand-answered transport, and fake time.
// Fixtures derive from it (after ::testing::Test) and build their client from clientConfig().
#include "app/api/api_client.h"
#include "app/api/session_credentials.h"
#include "app/api/testing/fake_transport.h"
#include "app/bridge/bridge.h"
#include "app/bridge/device_key.h"
#include "app/bridge/testing/fake_invoker.h"
#include "common/testing/fake_time.h"

#include <QTemporaryDir>

namespace vl::api::testing {

struct ClientRig {
    ClientRig();
    explicit ClientRig(qint64 wallMs);

    // The main window's bridge: settings in `dir`, fake clock.
    bridge::BridgeConfig bridgeConfig();
    // A client of the local endpoint over `transport`, with fake ids and clock; `guard` may be null.
    ApiClientConfig clientConfig(AnswerGuard* guard = nullptr);
    // Lets the credential read and queued shell answers through.
    void flush();

    QTemporaryDir dir;
    bridge::testing::FakeInvoker shell;  // secrets: session-token "tok-1", device-key "dk-1"
    vl::testing::FakeRandom random;
    vl::testing::FakeTime time;
    bridge::DeviceKeyStore deviceKeys{random};
    bridge::Bridge bridge{bridgeConfig()};
    SessionCredentials credentials{bridge, time};  // its read bound runs on the fake time
    FakeTransport transport;
};

} // namespace vl::api::testing
