#pragma once
// One run of the window's frame: application store, router, GraphQL client with its normalised
// cache and session-lost handler, the session read the routes wait for, and the view-models of
// the screens on show. "Tải lại" throws the whole object away and builds a new one; what must
// survive (the bridge, the window's in-memory storage) lives in the AppWindow.
#include <QObject>
#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <memory>
#include <optional>

namespace vl {

namespace bridge { class Bridge; }
namespace api { class ApiClient; class NetworkTransport; class SessionCredentials; }
namespace api::cache { class CachedApiClient; class NormalizedCache; }
namespace frame { class AppStore; class Router; }
namespace signin { class SignInModel; }
class WindowStorage;

class WindowSession : public QObject {
    Q_OBJECT
    // The sign-in screen's model while the sign-in route shows; null otherwise.
    Q_PROPERTY(QObject* signIn READ signInObject NOTIFY screensChanged)
    // The viewer of the last session read (ViewerFields); empty when signed out.
    Q_PROPERTY(QVariantMap viewer READ viewerMap NOTIFY viewerChanged)
public:
    WindowSession(bridge::Bridge& bridge, WindowStorage& storage, QObject* parent = nullptr);
    ~WindowSession() override;

    // Opens the first address and reads the session.
    void start(const QString& address);

    frame::AppStore* store() const { return store_; }
    frame::Router* router() const { return router_; }
    api::ApiClient* api() const { return api_; }
    api::cache::CachedApiClient* cachedApi() const { return cached_; }

    QObject* signInObject() const;
    QVariantMap viewerMap() const { return viewer_.toVariantMap(); }

    // "Tải lại": the window rebuilds its session.
    Q_INVOKABLE void restart() { emit restartRequested(); }

signals:
    void screensChanged();
    void viewerChanged();
    void restartRequested();

private:
    void createFrame();
    // Reads the viewer (ClassroomMe, cache-first); the routes follow its answer.
    void readSession();
    void followRoute();
    void signedIn();
    void setViewer(const QJsonObject& viewer);

    bridge::Bridge& bridge_;
    WindowStorage& storage_;
    frame::AppStore* store_ = nullptr;
    frame::Router* router_ = nullptr;
    api::NetworkTransport* transport_ = nullptr;
    api::SessionCredentials* credentials_ = nullptr;
    std::unique_ptr<api::cache::NormalizedCache> cache_;
    api::ApiClient* api_ = nullptr;
    api::cache::CachedApiClient* cached_ = nullptr;
    QPointer<signin::SignInModel> signIn_;
    std::optional<QString> cachedSignedOutReason_;
    QJsonObject viewer_;
    quint64 readSerial_ = 0;
};

} // namespace vl
