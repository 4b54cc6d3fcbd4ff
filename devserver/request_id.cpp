#include "devserver/request_id.h"

#include <QUuid>

namespace vl::devserver {

bool isValidRequestId(QByteArrayView id) {
    if (id.size() < 8 || id.size() > 128) return false;
    for (char c : id) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                        c == '_' || c == ':' || c == '-';
        if (!ok) return false;
    }
    return true;
}

QByteArray newRequestId() {
    return QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
}

QByteArray requestIdFor(const QByteArray& incoming, const std::function<QByteArray()>& fresh) {
    return isValidRequestId(incoming) ? incoming : fresh();
}

} // namespace vl::devserver
