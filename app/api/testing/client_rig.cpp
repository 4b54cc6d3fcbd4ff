/*
 * Seeds the fake shell's secrets and supplies configs that point the bridge and the API client at
 * the rig's fakes.
 */
#include "app/api/testing/client_rig.h"

#include "app/bridge/testing/capture.h"

namespace vl::api::testing {

ClientRig::ClientRig() : ClientRig(vl::testing::FakeClock().wallMs()) {}

ClientRig::ClientRig(qint64 wallMs) : time(wallMs) {
    shell.secrets = {{"session-token", "tok-1"}, {"device-key", "dk-1"}};
}

// Called from the bridge member's initialiser, so it may only use members declared before bridge:
// shell, deviceKeys, dir and time.
bridge::BridgeConfig ClientRig::bridgeConfig() {
    bridge::BridgeConfig c;
    c.invoker = &shell;
    c.windowLabel = QStringLiteral("main");
    c.deviceKeys = &deviceKeys;
    c.settingsPath = dir.filePath(QStringLiteral("settings.ini"));
    c.clock = &time.clock();
    return c;
}

ApiClientConfig ClientRig::clientConfig(AnswerGuard* guard) {
    ApiClientConfig c;
    c.endpoint = QUrl(QStringLiteral("http://127.0.0.1:1/edu/graphql"));
    c.transport = &transport;
    c.credentials = &credentials;
    c.guard = guard;
    c.random = &random;
    c.clock = &time.clock();
    return c;
}

void ClientRig::flush() { bridge::testing::settle(shell); }

} // namespace vl::api::testing
