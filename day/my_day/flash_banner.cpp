/*
 * Shows the one-shot flash left for My Day. When it carries a review reference, the banner reads
 * the session's record from the network, re-reads it on a timer while the record is building, and
 * appends the record's summary to the flash text once it is built. The review button is offered
 * while not building, including after a failed read. Without a review reference the banner only
 * exposes the flash's fields and never reads.
 */
#include "day/my_day/flash_banner.h"

#include "app/api/cache/cached_api_client.h"
#include "common/timer.h"
#include "day/my_day/route_segment.h"


namespace vl::day {

QString reviewAddress(const QString& subjectId, const QString& sessionId) {
    // Both ids go through routeSegment so each fills exactly one path segment.
    return QStringLiteral("/class/%1/session/%2/review").arg(routeSegment(subjectId), routeSegment(sessionId));
}

FlashBanner::FlashBanner(std::optional<frame::Flash> flash, api::cache::CachedApiClient& api, TimerFactory& timers,
                         const TextTable& texts, std::function<void(const QString&)> openReview, QObject* parent)
    : QObject(parent),
      flash_(std::move(flash)),
      api_(api),
      texts_(texts),
      openReview_(std::move(openReview)),
      timer_(timers.create([this] { read(); })) {
    // Reading starts at construction, so the first answer can arrive before the banner is shown.
    if (reviewable()) read();
}

FlashBanner::~FlashBanner() = default;

QString FlashBanner::kind() const {
    return flash_ && flash_->kind == frame::Flash::Kind::Success ? QStringLiteral("success") : QStringLiteral("info");
}

QString FlashBanner::title() const { return flash_ ? flash_->title : QString(); }

QString FlashBanner::text() const {
    if (!flash_) return {};
    const QString own = flash_->text.value_or(QString());
    // The summary stays empty while the record is absent or building, so the flash's own text is
    // shown alone until then.
    const QString summary = reviewable() ? flashSummaryText(record_, flash_->review->quizTitle, texts_) : QString();
    if (summary.isEmpty()) return own;
    // With both texts present they are joined by a single space, e.g. "Lớp đã kết thúc." + " " +
    // "Tham gia 18/20 · 7 sao.".
    return own.isEmpty() ? summary : own + QLatin1Char(' ') + summary;
}

bool FlashBanner::reviewable() const { return flash_ && flash_->review; }

bool FlashBanner::building() const {
    if (!reviewable() || failed_) return false;
    // No record yet counts as building; a failed read ends building so the spinner gives way to
    // the review button.
    return !record_ || recordBuilding(record_->status);
}

void FlashBanner::openReview() {
    // openReview is ignored while the record is still building, matching the spinner shown in
    // place of the button.
    if (!reviewable() || building() || !openReview_) return;
    openReview_(reviewAddress(flash_->review->subjectId, flash_->review->sessionId));
}

void FlashBanner::read() {
    // NetworkOnly so each poll sees the server's current status rather than a cached BUILDING
    // answer.
    api_.query(QStringLiteral("ClassroomSessionCardSummary"), {{QStringLiteral("sessionId"), flash_->review->sessionId}},
               api::cache::FetchPolicy::NetworkOnly, this, [this](const api::cache::QueryAnswer& answer) {
                   if (answer.ok()) record_ = parseSessionCardSummary(answer.data);
                   else failed_ = true;  // the review stays pressable; no more reads
                   emit changed();
                   // The timer is re-armed only after an answer arrives, so reads never overlap;
                   // it stops once the record is built or a read fails.
                   if (building()) timer_->start(kBuildingPollMs);
               });
}

} // namespace vl::day
