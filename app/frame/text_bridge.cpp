/*
 * Forwards each QML t() call to the referenced table, which must outlive the bridge.
 */
#include "app/frame/text_bridge.h"

#include "text/text_table.h"

namespace vl {

TextBridge::TextBridge(const TextTable& table, QObject* parent) : QObject(parent), table_(table) {}

QString TextBridge::t(const QString& key, const QVariantMap& params) const { return table_.t(key, params); }

} // namespace vl
