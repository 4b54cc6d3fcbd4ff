#pragma once
// Identifiers made by the client.
#include "common/clock.h"
#include "common/random.h"

#include <QString>

namespace vl {

// A random version-4 UUID in lower case ("xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx"), used for op,
// object and page ids, idempotency keys and chat client ids. Only `random` is used, never the time.
QString newKey(Random& random = SystemRandom::instance());

// A version-7 UUID for a device: the first 48 bits are the clock's Unix milliseconds (big-endian),
// the rest random apart from the version and variant bits.
QString newDeviceId(const Clock& clock = SystemClock::instance(), Random& random = SystemRandom::instance());

} // namespace vl
