#include "app/signin/sign_out.h"

#include "app/api/api_client.h"
#include "common/timer.h"

namespace vl::signin {

SignOut::SignOut(api::ApiClient* api, TimerFactory& timers, SignOutHooks hooks, QObject* parent)
    : QObject(parent), api_(api), hooks_(std::move(hooks)) {
    limit_ = timers.create([this] { finish(); });
}

SignOut::~SignOut() { *alive_ = false; }

void SignOut::signOut() {
    if (busy_) return;
    busy_ = true;
    const quint64 run = ++run_;
    emit busyChanged();
    if (!api_) {
        finish();
        return;
    }
    limit_->start(kLogoutLimitMs);
    std::weak_ptr<bool> alive = alive_;
    // Whatever the server answers, this machine is signed out.
    api_->execute(QStringLiteral("ClassroomLogout"), {},
                  [this, alive, run](const api::ApiResult&) {
                      if (alive.expired() || run != run_ || !busy_) return;
                      finish();
                  },
                  api::OperationOptions{kLogoutLimitMs});
}

void SignOut::finish() {
    if (!busy_) return;
    limit_->stop();
    if (hooks_.deleteToken) hooks_.deleteToken();
    if (hooks_.resetStore) hooks_.resetStore();
    if (hooks_.clearCache) hooks_.clearCache();
    busy_ = false;
    emit busyChanged();
    if (hooks_.navigate) hooks_.navigate(QStringLiteral("/dang-nhap"));
}

} // namespace vl::signin
