#pragma once
// Signing out from the top bar: the server is told (ClassroomLogout, at most 5 seconds), then the
// machine is signed out locally whatever the answer: the token is deleted, the application store
// reset, the cache cleared and the sign-in screen opened. A second press while this runs is ignored.
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

namespace vl {
class Timer;
class TimerFactory;
namespace api::cache { class CachedApiClient; }
}

namespace vl::signin {

inline constexpr int kLogoutLimitMs = 5'000;

// The window's side. Missing entries are skipped.
struct SignOutHooks {
    std::function<void()> deleteToken{};  // forgets the token at once and deletes it from the store
    std::function<void()> resetStore{};   // resets the application store (also deletes the signed-out note)
    std::function<void()> clearCache{};
    std::function<void(const QString& route)> navigate{};
};

class SignOut : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
public:
    SignOut(api::cache::CachedApiClient* api, TimerFactory& timers, SignOutHooks hooks, QObject* parent = nullptr);
    ~SignOut() override;

    bool busy() const { return busy_; }
    Q_INVOKABLE void signOut();

signals:
    void busyChanged();

private:
    void finish();

    api::cache::CachedApiClient* api_;
    SignOutHooks hooks_;
    std::unique_ptr<Timer> limit_;
    bool busy_ = false;
    quint64 run_ = 0;  // the current run; answers of an earlier run are ignored
};

} // namespace vl::signin
