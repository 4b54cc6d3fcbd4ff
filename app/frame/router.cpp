/*
 * Keeps a list of history entries with a current index and resolves each navigation through the
 * route table and the guards before it writes an entry. resolve() matches an address, asks
 * decide() for a plan, applies the plan's store and join-link side effects, and follows each
 * replaceWith until none is given or the bound is hit. go() then writes entries_ according to the
 * mode, sets view_ and emits changed. refresh() runs resolve() again on the current entry when the
 * session or quiz access changes, and emits only if the view or the entry changed.
 */
#include "app/frame/router.h"

#include "app/frame/addresses.h"
#include "app/frame/app_store.h"

namespace vl::frame {
namespace {

// Guards replace a route at most a few times in a row (home → returnTo, sign-in → home → …);
// the bound only protects against a store holding an address that leads back to itself.
constexpr int kMaxRedirects = 8;
// Legacy corrections chain at most twice ("/edu/<prefix>/l/<slug>").
constexpr int kMaxLegacySteps = 4;

// Only Show::Screen shows the route's own screen; the other values stand in for it while a guard
// holds the route back. The trailing return covers a value outside the enum.
QString screenOf(Show show, Route route) {
    switch (show) {
    case Show::Screen: return routeName(route);
    case Show::Boot: return QStringLiteral("boot");
    case Show::BootError: return QStringLiteral("bootError");
    case Show::QuizGate: return QStringLiteral("quizGate");
    }
    return routeName(route);
}

} // namespace

Router::Router(AppStore& store, JoinLinkHooks joinLink, bool developerRoutes, QObject* parent)
    : QObject(parent), store_(store), joinLink_(std::move(joinLink)), developerRoutes_(developerRoutes) {}

QString Router::path() const { return pathOf(view_.address); }

// index_ is -1 before the first navigation, so this gives an empty map rather than reading
// entries_.
QVariantMap Router::state() const {
    return index_ >= 0 ? entries_[index_].state : QVariantMap();
}

qreal Router::scrollPosition() const {
    return index_ >= 0 ? entries_[index_].scroll : 0;
}

bool Router::liveClass() const { return isLiveClassRoute(view_.address); }

// rememberReturnTo is written before clearReturnTo is checked, so a plan that sets both leaves
// returnTo empty. A join hook that was not given is skipped.
void Router::applyPlan(const GuardPlan& plan) {
    if (plan.rememberReturnTo) store_.setReturnTo(plan.rememberReturnTo);
    if (plan.clearReturnTo) store_.setReturnTo(std::nullopt);
    switch (plan.join) {
    case JoinAction::None: break;
    case JoinAction::StoreToken:
        if (joinLink_.open) joinLink_.open(plan.joinValue);
        break;
    case JoinAction::Clear:
        if (joinLink_.clear) joinLink_.clear();
        break;
    case JoinAction::StoreEnd:
        if (joinLink_.storeEnd) joinLink_.storeEnd(plan.joinValue);
        break;
    }
}

// The side effects of every hop are applied, even for hops that are then replaced. For example,
// /dang-nhap with a viewer is replaced by "/", which is replaced by the stored return address, all
// in one call, with redirected set.
Router::Resolved Router::resolve(QString address) {
    Resolved out;
    for (int hop = 0;; ++hop) {
        const RouteMatch match = matchRoute(address, developerRoutes_);
        const GuardPlan plan = decide({match, address, session_, store_.returnTo(), quizAccess_,
                                       store_.pending().has_value(), store_.deviceLimit().has_value()});
        applyPlan(plan);
        // replaceWith is followed only while hop is below kMaxRedirects. With a bound of 8, at
        // most eight replacements are followed, and a ninth plan that still asks for one leaves
        // the result stuck.
        if (plan.replaceWith && hop < kMaxRedirects) {
            address = *plan.replaceWith;
            out.redirected = true;
            continue;
        }
        // A stuck result keeps the last address reached but shows notFound and drops that
        // address's params and search.
        const bool stuck = plan.replaceWith.has_value();
        const Route shown = stuck ? Route::NotFound : match.route;
        out.address = address;
        out.view.address = address;
        out.view.route = routeName(shown);
        out.view.screen = stuck ? routeName(Route::NotFound) : screenOf(plan.show, shown);
        if (!stuck) {
            out.view.params = match.params;
            out.view.search = match.search;
        }
        // The failure is set only for the boot error, and any read failure other than Network
        // reads as "server".
        if (plan.show == Show::BootError)
            out.view.failure = session_.failure == ReadFailure::Network ? QStringLiteral("network") : QStringLiteral("server");
        return out;
    }
}

void Router::go(const QString& address, const QVariantMap& state, Mode mode) {
    const Resolved resolved = resolve(address);
    // The state given belongs to the address that was asked for, so a redirected entry starts
    // without it. Every written entry starts with scroll 0.
    const Entry entry{resolved.address, resolved.redirected ? QVariantMap() : state, 0};
    switch (mode) {
    case Mode::Push:
        // Truncating to index_ + 1 drops every entry ahead of the current one. From index_ -1 this
        // clears the list.
        entries_.resize(static_cast<size_t>(index_ + 1));
        entries_.push_back(entry);
        ++index_;
        break;
    case Mode::Replace:
        // A replace before any entry exists creates the first entry.
        if (index_ < 0) {
            entries_.push_back(entry);
            index_ = 0;
        } else {
            entries_[index_] = entry;
        }
        break;
    // Stay is used by back and forward, which move index_ first. The entry is kept as it is, with
    // its saved scroll, unless the guards redirected it; then it is overwritten with the new
    // address, empty state and scroll 0.
    case Mode::Stay:
        if (resolved.redirected) entries_[index_] = entry;
        break;
    }
    // go() emits even when the view is unchanged, unlike refresh().
    view_ = resolved.view;
    emit changed();
}

// legacyTarget is applied again to each corrected address. It stops when no correction is given,
// when an address corrects to itself, or after kMaxLegacySteps steps. The result replaces the
// current entry.
void Router::open(const QString& address) {
    QString target = address;
    for (int step = 0; step < kMaxLegacySteps; ++step) {
        const std::optional<QString> corrected = legacyTarget(target);
        if (!corrected || *corrected == target) break;
        target = *corrected;
    }
    go(target, {}, Mode::Replace);
}

void Router::push(const QString& address, const QVariantMap& state) { go(address, state, Mode::Push); }

void Router::replace(const QString& address, const QVariantMap& state) { go(address, state, Mode::Replace); }

// canGoBack needs index_ > 0, so index_ never drops below 0 here.
void Router::back() {
    if (!canGoBack()) return;
    --index_;
    go(entries_[index_].address, entries_[index_].state, Mode::Stay);
}

void Router::forward() {
    if (!canGoForward()) return;
    ++index_;
    go(entries_[index_].address, entries_[index_].state, Mode::Stay);
}

void Router::rememberScroll(qreal position) {
    if (index_ >= 0) entries_[index_].scroll = position;
}

// A redirect overwrites the entry and drops its state and scroll. It emits even if the view
// happens to be equal, because the history changed.
void Router::refresh() {
    if (index_ < 0) return;
    const Resolved resolved = resolve(entries_[index_].address);
    if (resolved.redirected) entries_[index_] = Entry{resolved.address, {}, 0};
    if (resolved.view == view_ && !resolved.redirected) return;
    view_ = resolved.view;
    emit changed();
}

// An equal session returns early, so the guards and their store and join side effects do not run
// again.
void Router::setSession(const SessionState& session) {
    if (session == session_) return;
    session_ = session;
    refresh();
}

void Router::setQuizAccess(QuizAccess access) {
    if (access == quizAccess_) return;
    quizAccess_ = access;
    refresh();
}

QStringList Router::history() const {
    QStringList out;
    for (const Entry& e : entries_) out.append(e.address);
    return out;
}

} // namespace vl::frame
