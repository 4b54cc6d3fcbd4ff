/*
 * Runs the class's media connection around a MediaRoomComponent whose leave and view-change events
 * enter through left() and viewChanged(). left() routes each leave through afterLeave, and a
 * rejoin drops the connection and starts the tokenloop state machine. Each loop step returns a
 * Plan that apply() turns into timer starts and stops, token asks, a new connection or owner
 * events. update() recomputes the banner and signal from the room state, network flags and
 * timestamps, and rearms a timer for the banner's next recheck. self_ points back at this object
 * until the destructor clears it, so token replies outliving it do nothing.
 */
#include "room/media/class_media.h"

#include "common/clock.h"
#include "common/random.h"
#include "common/timer.h"
#include "room/media/room_log.h"
#include "room/media/wake_lock.h"

namespace vl::room {

ClassMedia::ClassMedia(ClassMediaSetup setup)
    : setup_(std::move(setup)),
      component_(*setup_.rooms, *setup_.clock, *setup_.timers, setup_.origin),
      self_(std::make_shared<ClassMedia*>(this)) {
    Random* random = setup_.random;
    draw_ = [random] { return random->uniform(); };
    // The timeout hands the loop the id of the ask it was armed for, which apply() stored from
    // ArmAskTimeout.
    askTimer_ = setup_.timers->create([this] { apply(tokenloop::askTimedOut(loop_, askTimeoutId_, draw_)); });
    delayTimer_ = setup_.timers->create([this] { apply(tokenloop::delayFired(loop_)); });
    bannerTimer_ = setup_.timers->create([this] { update(); });
    component_.setEvents({[this](LeaveReason reason, std::optional<qint64> lostSince) { left(reason, lostSince); },
                          [this] { viewChanged(); }});
}

ClassMedia::~ClassMedia() {
    // close() stops the loop and leaves the room first; clearing *self_ afterwards makes any token
    // reply still held by the ask return without touching this object.
    close();
    *self_ = nullptr;
}

void ClassMedia::setEvents(Events events) { events_ = std::move(events); }

void ClassMedia::start(const RoomConnection& connection) {
    if (closed_) return;
    component_.setConnection(connection);
}

void ClassMedia::setMachineOnline(bool online) {
    // Repeated reports of the same state do nothing, so onlineAgain is applied only on an offline
    // to online change.
    if (online == machineOnline_) return;
    machineOnline_ = online;
    if (online) apply(tokenloop::onlineAgain(loop_));
    update();
}

void ClassMedia::setChannelOnline(bool online) {
    if (online == channelOnline_) return;
    channelOnline_ = online;
    if (online) {
        // update() passes this to mediaBanner as channelBackAt, which holds the MediaDown banner
        // back for a while after the channel returns.
        channelBackAt_ = setup_.clock->monotonicMs();
        apply(tokenloop::onlineAgain(loop_));
    }
    update();
}

void ClassMedia::setLeaveTempInFlight(bool inFlight) { leaveTempInFlight_ = inFlight; }

void ClassMedia::setEndInFlight(bool inFlight) { endInFlight_ = inFlight; }

void ClassMedia::noticeDecided() {
    noticeDecided_ = true;
    // Stopping the loop cancels its timers; left() also checks noticeDecided_, so later leaves
    // start nothing.
    apply(tokenloop::stop(loop_));
}

void ClassMedia::windowShown() {
    if (setup_.wakeLock && !closed_) setup_.wakeLock->windowShown();
}

void ClassMedia::startAudio() { component_.startAudio(); }

void ClassMedia::close() {
    if (closed_) return;
    closed_ = true;
    apply(tokenloop::stop(loop_));
    // events_ is cleared before the room is closed, so nothing reported from here on reaches the
    // owner's callbacks.
    events_ = {};
    component_.close();
    bannerTimer_->stop();
    if (setup_.wakeLock) setup_.wakeLock->setHeld(false);
}

BannerText ClassMedia::bannerText() const { return room::bannerText(banner_.banner, roomTable(setup_.language)); }

void ClassMedia::left(LeaveReason reason, std::optional<qint64> lostSince) {
    // Once closed, or once a control notice decided the class's fate, leaves are neither logged
    // nor acted on.
    if (closed_ || noticeDecided_) return;
    const AfterLeave decision = afterLeave(reason, leaveTempInFlight_);
    qCInfo(lcRoom) << "[room] media room left:" << leaveReasonName(reason) << "->" << afterLeaveName(decision);
    switch (decision) {
    case AfterLeave::Ignore: return;
    case AfterLeave::Ended:
        if (auto ended = events_.ended) ended();
        return;
    case AfterLeave::Switched:
        switched_ = true;
        apply(tokenloop::stop(loop_));
        if (auto switched = events_.switched) switched(QString());
        return;
    case AfterLeave::Rejoin:
        if (!switched_) beginRejoin();
        return;
    }
}

void ClassMedia::beginRejoin() {
    rejoining_ = true;
    mediaDown_ = true;
    // While rejoining the media room has no connection; the loop brings the next one.
    component_.setConnection(std::nullopt);
    // A token the loop just brought that was lost again at once (the media server refusing every
    // connect) must not turn into a request per millisecond: the next ask waits like a failed one.
    const qint64 now = setup_.clock->monotonicMs();
    // Example: a token used at 10 000 ms and a room lost at 12 000 ms are 2 000 < kLostAgainMs
    // apart, so start gets false and the first ask waits like a failed one.
    const bool lostAgain = loopTokenAt_ && now - *loopTokenAt_ < kLostAgainMs;
    apply(tokenloop::start(loop_, online() && !lostAgain, draw_));
    update();
}

void ClassMedia::viewChanged() {
    const RoomState state = component_.view().state;
    mediaDown_ = mediaDownAfter(mediaDown_, state);
    // reconnectingSince_ keeps the start of the current reconnection and resets on any other
    // state, so each reconnection is timed from its own start.
    if (state != RoomState::Reconnecting)
        reconnectingSince_.reset();
    else if (!reconnectingSince_)
        reconnectingSince_ = setup_.clock->monotonicMs();
    // The wake lock is held only while connected or reconnecting, so it is given back while
    // rejoining without a connection.
    if (setup_.wakeLock && !closed_)
        setup_.wakeLock->setHeld(state == RoomState::Connected || state == RoomState::Reconnecting);
    update();
}

void ClassMedia::apply(const tokenloop::Plan& plan) {
    for (const tokenloop::Action& action : plan) {
        if (auto* a = std::get_if<tokenloop::ArmAskTimeout>(&action)) {
            askTimeoutId_ = a->id;
            askTimer_->start(a->ms);
        } else if (auto* a = std::get_if<tokenloop::Ask>(&action)) {
            ask(a->id);
        } else if (std::holds_alternative<tokenloop::CancelAskTimeout>(action)) {
            askTimer_->stop();
        } else if (auto* a = std::get_if<tokenloop::ArmDelay>(&action)) {
            qCDebug(lcRoom) << "[room] asking for a media token again in" << a->ms << "ms";
            delayTimer_->start(a->ms);
        } else if (std::holds_alternative<tokenloop::CancelDelay>(action)) {
            delayTimer_->stop();
        } else if (auto* a = std::get_if<tokenloop::UseToken>(&action)) {
            qCInfo(lcRoom) << "[room] new media token: reconnecting";
            // A used token ends the rejoin, and its time feeds the lost-again check in
            // beginRejoin.
            rejoining_ = false;
            loopTokenAt_ = setup_.clock->monotonicMs();
            if (auto stored = events_.tokenArrived) stored(a->connection);
            component_.setConnection(a->connection);
        } else if (auto* a = std::get_if<tokenloop::Switched>(&action)) {
            switched_ = true;
            if (auto switched = events_.switched) switched(a->deviceLabel);
        } else if (std::holds_alternative<tokenloop::LeaveEnded>(action)) {
            if (auto leave = events_.leaveAsEnded) leave();
        } else if (auto* a = std::get_if<tokenloop::LeaveWithFlash>(&action)) {
            if (auto leave = events_.leaveWithFlash) leave(a->flash);
        }
    }
}

void ClassMedia::ask(quint64 id) {
    qCInfo(lcRoom) << "[room] asking for a new media token, ask" << id;
    // The reply holds only a weak pointer: if the object is gone or *self_ was cleared, the answer
    // is dropped.
    std::weak_ptr<ClassMedia*> weak = self_;
    TokenReply reply = [weak, id](const TokenAnswer& answer) {
        auto self = weak.lock();
        if (!self || !*self) return;
        ClassMedia& media = **self;
        // The answer goes to the loop with this ask's id and whether this window's end request
        // runs, read when the reply arrives; that flag turns a refusal into leaveAsEnded.
        media.apply(tokenloop::answered(media.loop_, id, answer, media.endInFlight_, media.draw_));
    };
    // Without an askToken function, every ask fails at once as a network error, so the loop's
    // retry timing still applies.
    if (setup_.askToken)
        setup_.askToken(std::move(reply));
    else
        reply(TokenAnswer::networkError());
}

void ClassMedia::update() {
    if (closed_) return;
    BannerInput in;
    in.state = component_.view().state;
    in.mediaDown = mediaDown_;
    in.machineOnline = machineOnline_;
    in.channelOnline = channelOnline_;
    in.reconnectingSince = reconnectingSince_;
    in.channelBackAt = channelBackAt_;
    if (const auto& local = component_.view().local) in.localQuality = local->quality;
    in.nowMs = setup_.clock->monotonicMs();
    banner_ = mediaBanner(in);
    // recheckAt is an absolute monotonic time; the timer waits the difference, or 0 when that time
    // has already passed.
    if (banner_.recheckAt)
        bannerTimer_->start(std::max<qint64>(0, *banner_.recheckAt - in.nowMs));
    else
        bannerTimer_->stop();
    if (auto changed = events_.changed) changed();
}

} // namespace vl::room
