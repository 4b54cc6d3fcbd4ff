#pragma once
// Commands whose `server` failures are marked as such before they are passed on, so that the
// live-room panels say "the system is busy" rather than "check the network".
#include "app/api/api_client.h"

namespace vl::api {

Command serverFlagged(Command command);

} // namespace vl::api
