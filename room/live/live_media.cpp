/*
 * LiveMedia owns a ClassMedia and builds the quality estimate and weak-network fallback on it:
 * RoomStatsSource reads whichever media room the class media has now, RemoteQuality polls that
 * source, and WeakNetworkFallback watches the local participant's own level. Changes from the
 * media, the quality estimate or the fallback all end in rebuild(), which re-pages the people,
 * refills the tile model and emits changed and pagesChanged. When the identities on the shown page
 * change, replanVideo() gives the media room a fresh receive rule. ClassMedia's events are
 * forwarded to LiveMediaEvents, each forwarder reading events_ when it fires, so setEvents may
 * come after construction.
 */
#include "room/live/live_media.h"

#include "common/person_names.h"
#include "common/required.h"
#include "room/live/room_stats_source.h"
#include "room/media/room_view.h"
#include "text/text_table.h"

#include <QVideoSink>

namespace vl::room {

LiveMedia::LiveMedia(LiveMediaSetup setup, QObject* parent) : QObject(parent), setup_(std::move(setup)) {
    required(setup_.media.rooms, "the class's media", "a media room factory");
    const Clock& clock = required(setup_.media.clock, "the class's media", "a clock");
    TimerFactory& timers = required(setup_.media.timers, "the class's media", "timers");
    required(setup_.media.random, "the class's media", "randomness");
    // askToken is a plain function, so it is tested here and a missing one throws
    // invalid_argument.
    if (!setup_.media.askToken) throw std::invalid_argument("the class's media needs a way to ask for a token");

    media_ = std::make_unique<ClassMedia>(setup_.media);
    // The room is asked for on every read rather than held, so the source follows whichever room
    // the media has.
    stats_ = std::make_unique<RoomStatsSource>([this] { return media_->view().room; });
    quality_ = std::make_unique<RemoteQuality>(stats_.get(), &timers);
    quality_->setOnChanged([this] { rebuild(); });
    fallback_ = std::make_unique<WeakNetworkFallback>([this] { return ownLevel(); }, &clock, &timers);
    // A new fallback level changes both the tiles (audioOnly, videoTrack) and what video is
    // received, so both are redone.
    fallback_->setOnLevelChanged([this](int) {
        rebuild();
        replanVideo();
    });
    fallback_->setOnToast([this] {
        // Without a toast callback the toast is dropped.
        if (setup_.toast) setup_.toast(roomTable(setup_.media.language).t(QStringLiteral("weakToast")));
    });

    ClassMedia::Events events;
    events.changed = [this] { rebuild(); };
    events.tokenArrived = [this](const RoomConnection& connection) {
        if (events_.tokenArrived) events_.tokenArrived(connection);
    };
    events.ended = [this] {
        if (events_.ended) events_.ended();
    };
    events.switched = [this](const QString& label) {
        if (events_.switched) events_.switched(label);
    };
    // Leaving as ended is reported to the room the same way as the class ending.
    events.leaveAsEnded = [this] {
        if (events_.ended) events_.ended();
    };
    events.leaveWithFlash = [this](const QString& flash) {
        if (events_.leaveWithFlash) events_.leaveWithFlash(flash);
    };
    media_->setEvents(std::move(events));
    // The first rule is installed before start; with onPage_ still empty it lets no camera video
    // through until a rebuild fills the page.
    replanVideo();
}

void LiveMedia::replanVideo() {
    // Camera video only for the page shown, and only what the fallback still lets through. The
    // media room re-plans its reception when given the rule again.
    media_->room().setReceiveVideo([this](const QString& identity) {
        // Identities off the shown page never get video, whatever the fallback allows.
        if (!onPage_.contains(identity)) return false;
        const std::optional<ParticipantView>& local = media_->view().local;
        // The focus carries only the local identity; its other two parts stay empty.
        return fallback_->receivesVideo(identity, VideoFocus{local ? local->identity : QString(), {}, {}});
    });
}

LiveMedia::~LiveMedia() { close(); }

void LiveMedia::start(const RoomConnection& connection) {
    // A second start, or a start after close, does nothing, so a closed LiveMedia cannot be
    // restarted.
    if (started_ || closed_) return;
    started_ = true;
    media_->start(connection);
    quality_->start();
    fallback_->start();
}

void LiveMedia::close() {
    // Only the first close acts; the destructor relies on this after an explicit close.
    if (closed_) return;
    closed_ = true;
    if (quality_) quality_->stop();
    if (fallback_) fallback_->stop();
    if (media_) media_->close();
}

std::optional<NetLevel> LiveMedia::ownLevel() const {
    const std::optional<ParticipantView>& local = media_->view().local;
    // Until the local participant is known and has a score the fallback gets no level.
    if (!local || !local->quality) return std::nullopt;
    return static_cast<NetLevel>(*local->quality);
}

int LiveMedia::pageCount() const { return pageCountFor(tiles_.count(), grid_.perPage()); }

void LiveMedia::setWallSize(int width, int height) {
    const TileGrid grid = tileGridFor(width, height);
    // An unchanged grid does nothing; otherwise the rebuild re-pages with the new page size.
    if (grid == grid_) return;
    grid_ = grid;
    rebuild();
    emit pagesChanged();
}

void LiveMedia::showPage(int page) {
    const int clamped = clampPage(page, pageCount());
    // A request that clamps to the current page does nothing.
    if (clamped == page_) return;
    page_ = clamped;
    rebuild();
    emit pagesChanged();
}

void LiveMedia::startAudio() { media_->startAudio(); }

void LiveMedia::attachVideo(const QString& trackId, QObject* sink, int width, int height) {
    auto* videoSink = qobject_cast<QVideoSink*>(sink);
    MediaRoom* room = media_->view().room;
    // An unknown sink type, no room (between rooms) or an empty track id is ignored without a
    // report.
    if (!videoSink || !room || trackId.isEmpty()) return;
    room->attachVideo(TrackHandle{trackId}, videoSink, QSize(width, height));
}

void LiveMedia::detachVideo(const QString& trackId, QObject* sink) {
    auto* videoSink = qobject_cast<QVideoSink*>(sink);
    MediaRoom* room = media_->view().room;
    if (!videoSink || !room || trackId.isEmpty()) return;
    room->detachVideo(TrackHandle{trackId}, videoSink);
}

QString LiveMedia::t(const QString& key, const QVariantMap& params) const {
    return roomTable(setup_.media.language).t(key, params);
}

QStringList LiveMedia::receivingVideo() const {
    QStringList out;
    const std::optional<ParticipantView>& local = media_->view().local;
    // Applies the same test as replanVideo's rule to the remotes only, so the list matches what
    // that rule lets through now.
    for (const ParticipantView& p : media_->view().remotes)
        if (onPage_.contains(p.identity) &&
            fallback_->receivesVideo(p.identity, VideoFocus{local ? local->identity : QString(), {}, {}}))
            out << p.identity;
    return out;
}

void LiveMedia::rebuild() {
    const RoomView& view = media_->view();
    std::vector<const ParticipantView*> people;
    // The local participant, when present, comes first and the remotes follow in the view's order;
    // this order decides the pages, so the local tile opens page 0.
    if (view.local) people.push_back(&*view.local);
    for (const ParticipantView& p : view.remotes) people.push_back(&p);

    QStringList order;
    for (const ParticipantView* p : people) order << p->identity;
    const int pages = pageCountFor(int(order.size()), grid_.perPage());
    // If the current page no longer exists, for example after people leave, it is clamped and
    // pagesChanged is emitted below.
    const int page = clampPage(page_, pages);
    const bool pagesMoved = page != page_;
    page_ = page;
    const QStringList onPage = pageItems(order, page_, grid_.perPage());
    // The identity lists are compared rather than the page number, because someone joining or
    // leaving on an earlier page shifts what this page holds.
    const bool pageMoved = onPage != onPage_;
    onPage_ = onPage;

    const VideoFocus focus{view.local ? view.local->identity : QString(), {}, {}};
    std::vector<Tile> tiles;
    tiles.reserve(people.size());
    for (const ParticipantView* p : people) {
        Tile t;
        t.identity = p->identity;
        t.name = p->name;
        t.initials = nameInitials(p->name);
        t.isLocal = p->isLocal;
        t.micOn = p->micOn;
        t.camOn = p->camOn;
        t.speaking = p->speaking;
        t.onPage = onPage_.contains(p->identity);
        // The local participant's own video always counts as received; remotes depend on the
        // fallback.
        const bool receives = p->isLocal || fallback_->receivesVideo(p->identity, focus);
        // Off-page tiles get no track id, so the wall attaches no video it is not receiving.
        t.videoTrack = receives && t.onPage ? p->videoTrack.id : QString();
        t.audioOnly = !p->isLocal && fallback_->audioOnly(p->identity, p->camOn, focus);
        // The local tile takes the server's raw score; a remote takes bars from the estimated
        // level, and one without an estimate keeps the Tile's default.
        if (p->isLocal) t.bars = p->quality.value_or(0);
        else if (const std::optional<NetLevel> level = quality_->levelOf(p->identity)) t.bars = bars(*level);
        tiles.push_back(std::move(t));
    }
    // The count is taken before setTiles because the page count depends on it.
    const int countBefore = tiles_.count();
    tiles_.setTiles(std::move(tiles));
    emit changed();
    if (pagesMoved || countBefore != tiles_.count()) emit pagesChanged();
    // Reception is re-planned only when the page's contents change, not on every quality or media
    // change.
    if (pageMoved) replanVideo();
}

QString LiveMedia::state() const { return QString::fromLatin1(roomStateName(media_->view().state)); }

QString LiveMedia::bannerKind() const {
    switch (media_->banner()) {
    case MediaBanner::MediaDown: return QStringLiteral("mediaDown");
    case MediaBanner::NetFlaky: return QStringLiteral("netFlaky");
    case MediaBanner::None: break;
    }
    return {};
}

QString LiveMedia::bannerTitle() const { return media_->bannerText().title; }
QString LiveMedia::bannerText() const { return media_->bannerText().text; }
bool LiveMedia::audioBlocked() const { return media_->view().audioBlocked; }

int LiveMedia::signalBars() const {
    const SignalBars s = media_->signal();
    // Any kind other than Bars shows 0.
    return s.kind == SignalBars::Kind::Bars ? s.bars : 0;
}

} // namespace vl::room
