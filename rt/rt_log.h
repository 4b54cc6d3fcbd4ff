#pragma once
// Log category of the control channel ("velinora.rt"). Lines name frame types and codes, never
// frame content or tokens.
#include <QLoggingCategory>

namespace vl::rt {
Q_DECLARE_LOGGING_CATEGORY(lcRt)
} // namespace vl::rt
