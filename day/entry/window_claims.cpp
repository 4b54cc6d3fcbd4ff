/*
 * The two free rules decide over remembered claims. `WindowClaims` feeds those rules from two
 * maps: `mine_` holds this window's own claims, set by `post`, and `others_` holds claims heard
 * through `receive`. Every instance is connected to the channel, so one window's post reaches
 * every window, including the poster. The poster drops its own claim by id. `of` keeps one
 * instance per router.
 */
#include "day/entry/window_claims.h"

#include "app/frame/router.h"
#include "common/clock.h"
#include "common/random.h"

namespace vl::day {
namespace {
// The object name `of` uses to find an instance it made earlier among the router's direct
// children.
constexpr char kClaimsName[] = "velinora.windowClaims";
}

// Ties at the same millisecond go to the greater id, so two windows cannot both see themselves as
// newest. Example: mine at 1000 as "aaaa" against "bbbb" at 1000 gives true.
bool newerWindowClaimed(const RememberedClaims& claims, const QString& subjectId, qint64 mineAt, const QString& mine) {
    const auto subject = claims.find(subjectId);
    if (subject == claims.end()) return false;
    for (const auto& [window, at] : subject->second) {
        if (window == mine) continue;
        if (at > mineAt || (at == mineAt && window > mine)) return true;
    }
    return false;
}

// No own-id check is needed here, because `receive` never stores this window's id in the
// remembered claims.
bool anotherWindowJoined(const RememberedClaims& claims, const QString& subjectId, qint64 nowMs) {
    const auto subject = claims.find(subjectId);
    if (subject == claims.end()) return false;
    for (const auto& [window, at] : subject->second)
        if (nowMs - at < kOtherTabRecentMs) return true;
    return false;
}

ClaimChannel& ClaimChannel::instance() {
    static ClaimChannel channel;
    return channel;
}

WindowClaims::WindowClaims(ClaimChannel& channel, const Clock& clock, Random& random, QObject* parent)
    : QObject(parent), channel_(channel), clock_(clock), id_(QString::fromLatin1(random.bytes(8).toHex())) {
    connect(&channel_, &ClaimChannel::posted, this, &WindowClaims::receive);
}

WindowClaims& WindowClaims::of(frame::Router& router, const Clock& clock, Random& random) {
    // The first call creates the instance as the router's child, so it lives as long as the
    // router, and later calls return that same instance.
    if (auto* claims = router.findChild<WindowClaims*>(QLatin1String(kClaimsName), Qt::FindDirectChildrenOnly)) return *claims;
    auto* claims = new WindowClaims(ClaimChannel::instance(), clock, random, &router);
    claims->setObjectName(QLatin1String(kClaimsName));
    return *claims;
}

void WindowClaims::post(const QString& subjectId) {
    const qint64 now = clock_.wallMs();
    // Recorded before posting, so this window's claim time is already set when the post goes out.
    mine_[subjectId] = now;
    channel_.post({subjectId, id_, now});
}

void WindowClaims::receive(const WindowClaim& claim) {
    // The window's own echo is dropped, and so is any claim without a subject or a window id.
    if (claim.window == id_ || claim.subjectId.isEmpty() || claim.window.isEmpty()) return;
    // Only the last claim received from each window is kept. A claim without a time counts from
    // its arrival.
    others_[claim.subjectId][claim.window] = claim.at.value_or(clock_.wallMs());
}

bool WindowClaims::newerWindowClaimed(const QString& subjectId) const {
    const auto mine = mine_.find(subjectId);
    // Without a claim of its own on the subject, any other window's claim is newer.
    return day::newerWindowClaimed(others_, subjectId, mine == mine_.end() ? 0 : mine->second, id_);
}

// Uses the current wall time, so the same remembered claim stops counting 60 seconds after its
// time.
bool WindowClaims::anotherWindowJoined(const QString& subjectId) const {
    return day::anotherWindowJoined(others_, subjectId, clock_.wallMs());
}

} // namespace vl::day
