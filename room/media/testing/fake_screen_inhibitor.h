#pragma once
// A screen inhibitor that tests answer by hand: each inhibit() waits until the test grants or
// refuses it; uninhibit() is recorded and answered at once with `uninhibitError`.
#include "room/media/screen_inhibitor.h"

#include <algorithm>
#include <vector>

namespace vl::room::testing {

class FakeScreenInhibitor final : public ScreenInhibitor {
public:
    void inhibit(const QString& application, const QString& reason,
                 std::function<void(const InhibitResult&)> done) override {
        ++inhibitCalls;
        lastReason = reason;
        pending.push_back(std::move(done));
    }
    void uninhibit(quint32 cookie, std::function<void(const QString& error)> done) override {
        released.push_back(cookie);
        if (uninhibitError.isEmpty()) active.erase(std::remove(active.begin(), active.end(), cookie), active.end());
        done(uninhibitError);
    }

    // Answers the oldest request.
    void grant() {
        const quint32 cookie = nextCookie++;
        active.push_back(cookie);
        answer({cookie, {}});
    }
    void refuse(const QString& error) { answer({std::nullopt, error}); }

    int inhibitCalls = 0;
    QString lastReason;
    std::vector<std::function<void(const InhibitResult&)>> pending;
    std::vector<quint32> released;
    // Cookies granted and not given back.
    std::vector<quint32> active;
    QString uninhibitError;
    quint32 nextCookie = 7;

private:
    void answer(const InhibitResult& result) {
        if (pending.empty()) return;
        auto done = std::move(pending.front());
        pending.erase(pending.begin());
        done(result);
    }
};

} // namespace vl::room::testing
