/*
 * Signs out in two stages. signOut marks the object busy, arms the limit timer and sends
 * ClassroomLogout. finish then runs the local hooks once, on the answer or on the timer, whichever
 * comes first.
 */
#include "app/signin/sign_out.h"

#include "app/api/cache/cached_api_client.h"
#include "common/timer.h"

namespace vl::signin {

SignOut::SignOut(api::cache::CachedApiClient* api, TimerFactory& timers, SignOutHooks hooks, QObject* parent)
    : QObject(parent), api_(api), hooks_(std::move(hooks)) {
    limit_ = timers.create([this] { finish(); });
}

SignOut::~SignOut() = default;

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
    // Whatever the server answers, this machine is signed out.
    api::cache::MutateOptions options;
    options.operation.timeoutMs = kLogoutLimitMs;
    api_->mutate(QStringLiteral("ClassroomLogout"), {}, this,
                 [this, run](const api::ApiResult&) {
                     // The run number drops an answer from an earlier press, and busy_ drops one
                     // that arrives after the timer has already finished this run.
                     if (run != run_ || !busy_) return;
                     finish();
                 },
                 options);
}

void SignOut::finish() {
    // Both the timer and the answer can call this, and the flag makes the second call do nothing.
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
