#pragma once
// Development builds only: a user-only local socket that takes line-delimited JSON commands.
#include <QObject>
#include <QPointer>
#include <memory>

class QLocalServer;
class QLocalSocket;
class QQuickWindow;

namespace vl {

namespace automation { class Executor; struct RouteAccess; }

class AutomationServer : public QObject {
    Q_OBJECT
public:
    AutomationServer(QQuickWindow* window, automation::RouteAccess route, QObject* parent = nullptr);
    ~AutomationServer() override;

    bool listen(const QString& socketPath);
    // Answers one line (without its newline); exposed for tests.
    QByteArray answer(const QByteArray& line);

    static constexpr int kMaxLineBytes = 64 * 1024;

private:
    void onConnection();
    void onReadable(QLocalSocket* socket);

    std::unique_ptr<QLocalServer> server_;
    std::unique_ptr<automation::Executor> executor_;
};

} // namespace vl
