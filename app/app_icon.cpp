/*
 * Assembles the icon from embedded resources: one PNG per listed size, registered at that size,
 * then the SVG with no size.
 */
#include "app/app_icon.h"

#include <QFile>

namespace vl {

const QList<int>& appIconSizes() {
    static const QList<int> sizes{16, 24, 32, 48, 64, 128, 256};
    return sizes;
}

QIcon appIcon() {
    QIcon icon;
    for (int size : appIconSizes())
        icon.addFile(QStringLiteral(":/velinora/icon/velinora-%1.png").arg(size), QSize(size, size));
    icon.addFile(QStringLiteral(":/velinora/icon/velinora.svg"));
    return icon;
}

} // namespace vl
