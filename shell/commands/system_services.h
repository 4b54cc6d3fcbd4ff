#pragma once
// The real services behind ShellHost: the operating system's credential store, machine names and
// link opener.
#include "shell/commands/shell_host.h"

namespace vl::shell {

// `capture` and `updates` are the process's shared shell state, made at start-up.
ShellServices systemShellServices(CaptureBroker& capture, std::shared_ptr<KhoCapNhat> updates);

} // namespace vl::shell
