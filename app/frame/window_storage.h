#pragma once
// The window's in-memory storage: small values a window keeps across restarts of its session
// ("Tải lại"), never written to disk and gone with the window.
#include <QHash>
#include <QString>
#include <QVariant>

namespace vl::frame {

class WindowStorage {
public:
    QVariant value(const QString& key) const { return values_.value(key); }
    bool contains(const QString& key) const { return values_.contains(key); }
    void setValue(const QString& key, const QVariant& value) { values_.insert(key, value); }
    void remove(const QString& key) { values_.remove(key); }

private:
    QHash<QString, QVariant> values_;
};

} // namespace vl::frame
