#pragma once
// The application's icon, embedded in the executable: the SVG and PNG renderings of it at the
// sizes desktops ask for.
#include <QIcon>
#include <QList>

namespace vl {

// The PNG sizes embedded beside the SVG.
const QList<int>& appIconSizes();
QIcon appIcon();

} // namespace vl
