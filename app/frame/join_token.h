#pragma once
// The shape of a personal join-link token: 16 to 128 letters, digits, "_" or "-". Anything else
// is never sent to the server.
#include <QStringView>

namespace vl::frame {

bool isJoinTokenShape(QStringView token);

} // namespace vl::frame
