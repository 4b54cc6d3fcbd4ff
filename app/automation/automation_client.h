#pragma once
// Client side of the automation socket, for the tour and end-to-end tests.
#include <QJsonObject>
#include <QString>
#include <memory>

class QLocalSocket;

namespace vl::automation {

class Client {
public:
    Client();
    ~Client();

    // Connects, retrying until `timeoutMs` passes (the client may still be starting).
    bool connectTo(const QString& socketPath, int timeoutMs = 20000);

    // Sends one command and waits for its answer; {"ok": false, "error": …} on failure.
    QJsonObject request(QJsonObject command, int timeoutMs = 10000);

    // Shorthands.
    QJsonObject click(const QString& objectName) { return request({{"cmd", "click"}, {"objectName", objectName}}); }
    QJsonObject read(const QString& objectName) { return request({{"cmd", "read"}, {"objectName", objectName}}); }
    QJsonObject key(const QString& key) { return request({{"cmd", "key"}, {"key", key}}); }
    QJsonObject navigate(const QString& path) { return request({{"cmd", "navigate"}, {"path", path}}); }
    QJsonObject screenshot(const QString& path) { return request({{"cmd", "screenshot"}, {"path", path}}); }

    // Polls `find` until the item is visible or the time runs out.
    bool waitVisible(const QString& objectName, int timeoutMs = 10000);
    // Polls `find` until the item is gone or hidden.
    bool waitHidden(const QString& objectName, int timeoutMs = 10000);
    // Polls `route` until the window is on `path` or the time runs out.
    bool waitPath(const QString& path, int timeoutMs = 10000);
    // Lets the client's event loop run for `ms` (animations settle before a screenshot).
    void settle(int ms);

private:
    std::unique_ptr<QLocalSocket> socket_;
    int nextId_ = 1;
};

} // namespace vl::automation
