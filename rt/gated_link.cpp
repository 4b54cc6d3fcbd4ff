/*
 * Wraps another RtLink and forwards start and pageShown only while the gate is open, remembering
 * in wanted_ whether a screen asked the channel to run; open starts the inner link if it was
 * wanted, and close makes it say bye and stop.
 */
#include "rt/gated_link.h"

namespace vl::rt {

GatedRtLink::GatedRtLink(std::unique_ptr<RtLink> inner) : inner_(std::move(inner)) {}

void GatedRtLink::setEvents(RtLinkEvents events) { inner_->setEvents(std::move(events)); }

void GatedRtLink::start() {
    wanted_ = true;
    if (open_) inner_->start();
}

void GatedRtLink::stop() {
    wanted_ = false;
    inner_->stop();
}

void GatedRtLink::watch(const QString& sessionId) { inner_->watch(sessionId); }
void GatedRtLink::unwatch(const QString& sessionId) { inner_->unwatch(sessionId); }
void GatedRtLink::setPingMs(qint64 ms) { inner_->setPingMs(ms); }
void GatedRtLink::networkOnline() { inner_->networkOnline(); }
void GatedRtLink::pageHidden() { inner_->pageHidden(); }

void GatedRtLink::pageShown() {
    if (open_ && wanted_) inner_->pageShown();
}

void GatedRtLink::open() {
    if (open_) return;
    open_ = true;
    if (wanted_) inner_->start();
}

void GatedRtLink::close() {
    open_ = false;
    inner_->pageHidden(); // bye, then close 1000 (nothing when not running)
}

} // namespace vl::rt
