#pragma once
// Ends the event loop normally on SIGTERM, SIGINT and SIGHUP (log-out, Ctrl+C, a closed terminal),
// so that everything torn down at exit, the single-instance guard first, is released cleanly.
namespace vl::shell {

// Installs the handlers; call once, after the application object exists. False when they could
// not be installed (the default behaviour stays). Does nothing on platforms without these signals.
bool quitOnTerminationSignals();

} // namespace vl::shell
