#pragma once
// Health of the server's internal message bus, as the control channel last reported it.

namespace vl::rt {

enum class BusHealth { Unknown, Healthy, Unhealthy };

} // namespace vl::rt
