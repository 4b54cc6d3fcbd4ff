/*
 * Fills ShellServices with the operating system's credential store, machine names and link opener,
 * and passes in the capture broker and update state the caller made. `timers` and
 * `deepLinkCurrent` stay unset, so deadlines use Qt timers and the deep-link query answers null.
 */
#include "shell/commands/system_services.h"

#include "shell/commands/keychain_secret_store.h"
#include "shell/commands/link_opener.h"
#include "shell/commands/machine_names.h"

namespace vl::shell {

ShellServices systemShellServices(CaptureBroker& capture, std::shared_ptr<KhoCapNhat> updates) {
    ShellServices services;
    services.secrets = std::make_shared<KeychainSecretStore>();
    services.machineNames = std::make_shared<SystemMachineNames>();
    services.linkOpener = std::make_shared<SystemLinkOpener>();
    services.updates = std::move(updates);
    // Only the address is kept; the caller's broker must outlive every host built from these
    // services.
    services.capture = &capture;
    return services;
}

} // namespace vl::shell
