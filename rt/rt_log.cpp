#include "rt/rt_log.h"

namespace vl::rt {
Q_LOGGING_CATEGORY(lcRt, "velinora.rt")
} // namespace vl::rt
