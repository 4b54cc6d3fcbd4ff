#pragma once
// The application text table as QML sees it: texts.t("key", { name: … }).
#include <QObject>
#include <QVariantMap>

namespace vl {

class TextTable;

class TextBridge : public QObject {
    Q_OBJECT
public:
    explicit TextBridge(const TextTable& table, QObject* parent = nullptr);
    Q_INVOKABLE QString t(const QString& key, const QVariantMap& params = {}) const;

private:
    const TextTable& table_;
};

} // namespace vl
