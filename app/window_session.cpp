/*
 * Builds and wires one window's services, reads the session and keeps the screen on show in step
 * with the router. createServices() builds the store, router, transport, credentials, cache, API
 * client, control channel, toasts, sign-out, boot cover, crash reporter and frame in dependency
 * order, routing session loss and sign-out into leaveSessionFor(). start() opens the first address
 * and calls readSession(), whose answer moves the router's session state to signed in, signed out
 * or failed. Each router change reaches followRoute(), which builds the screen model through
 * showScreen() and publishes it as the screen map.
 */
#include "app/window_session.h"

#include "common/guarded.h"

#include "app/api/api_client.h"
#include "app/api/cache/cached_api_client.h"
#include "app/api/cache/normalized_cache.h"
#include "app/api/host_allow_list.h"
#include "app/api/network_transport.h"
#include "app/api/session_credentials.h"
#include "app/api/session_loss.h"
#include "app/bridge/bridge.h"
#include "app/endpoints.h"
#include "app/frame/app_store.h"
#include "app/frame/deep_link_follower.h"
#include "app/frame/route_crash_reporter.h"
#include "app/frame/router.h"
#include "app/frame/screen_frame.h"
#include "app/frame/screen_error.h"
#include "app/frame/screen_titles.h"
#include "app/frame/session_read.h"
#include "app/frame/text_bridge.h"
#include "app/frame/window_storage.h"
#include "app/frame/window_visibility.h"
#include "app/signin/sign_out.h"
#include "app/ui/toast_queue.h"
#include "day/join/join_link_store.h"
#include "day/my_day/quiz_access_reader.h"
#include "rt/rt_link.h"
#include "rt/rt_subprotocols.h"
#include "rt/window_channel.h"
#include "text/tables.h"

#include <QJsonObject>
#include <QMetaProperty>
#include "common/required.h"

#include <stdexcept>

namespace vl {
namespace {

// A property of the screen's model, when it has one ("screenTitle", "language").
QString modelText(const QObject* model, const char* name) {
    // A screen without a model yields an empty string, which screenTitle() treats as having no
    // title of its own.
    if (!model) return {};
    return model->property(name).toString();
}

} // namespace

WindowSession::WindowSession(WindowSessionSetup setup, QObject* parent) : QObject(parent), setup_(std::move(setup)) {
    required(setup_.bridge, "a window session", "a bridge");
    required(setup_.storage, "a window session", "the window's storage");
    required(setup_.screens, "a window session", "a screen registry");
    required(setup_.texts, "a window session", "texts");
    required(setup_.clock, "a window session", "a clock");
    required(setup_.timers, "a window session", "timers");
    required(setup_.random, "a window session", "randomness");
    createServices();
}

WindowSession::~WindowSession() {
    // The screen goes first (the members below it are destroyed in reverse order after this).
    quizAccess_.reset();
    model_.reset();
    // The control channel says goodbye before the client it reports to goes.
    if (channel_) channel_->shutdown();
}

void WindowSession::createServices() {
    bridge::Bridge& bridge = *setup_.bridge;
    bridge::SchoolMemory& memory = bridge.memory();
    frame::SignedOutNoteAccess note;
    // The signed-out note is read and written through the bridge's memory, not the store, so it
    // lives as long as the bridge does.
    note.read = [&memory] { return memory.rememberedSignedOut(); };
    note.write = [&memory](const QString& reason) { memory.rememberSignedOut(reason); };
    store_ = std::make_unique<frame::AppStore>(*setup_.clock, note);

    // The join link of this window lives in its in-memory storage only, never on disk.
    frame::WindowStorage& storage = *setup_.storage;
    // The router gets the join-link hooks bound to this window's storage, plus the developer
    // routes.
    router_ = std::make_unique<frame::Router>(*store_, day::JoinLinkStore::routerHooks(storage), frame::kDeveloperRoutes);

    if (setup_.transport) transport_ = setup_.transport();
    else transport_ = std::make_unique<api::NetworkTransport>(currentAllowList());
    credentials_ = std::make_unique<api::SessionCredentials>(bridge);
    cache_ = std::make_unique<api::cache::NormalizedCache>();
    api::ApiClientConfig config;
    config.endpoint = QUrl(currentEndpoints().graphql);
    config.transport = transport_.get();
    config.credentials = credentials_.get();
    // The client writes through the cache's guard, so the cache is built before the client and, by
    // the member order, outlives it.
    config.guard = &cache_->guard();
    config.random = setup_.random;
    config.clock = setup_.clock;
    api_ = std::make_unique<api::ApiClient>(config);
    cached_ = std::make_unique<api::cache::CachedApiClient>(*api_, *cache_);

    // The real channel reads the session token through the credentials for its subprotocols and
    // checks its host against currentAllowList() each time the admit callback runs.
    if (setup_.rtLink) channel_ = std::make_unique<rt::WindowChannel>(setup_.rtLink());
    else
        channel_ = std::make_unique<rt::WindowChannel>(
            QUrl(currentEndpoints().rt), rt::rtSubprotocols(api::sessionTokenReader(*credentials_)), *setup_.random, nullptr,
            [](const QUrl& url) { return api::admitHost(currentAllowList(), url, "a control channel connection"); });
    // The server ended the sign-in session over the control channel: the same path as an answer.
    channel_->setSessionLost([this](const QString& reason) { api_->reportSessionLost(api::mapSignedOutReason(reason)); });

    toasts_ = std::make_unique<ui::ToastQueue>(*setup_.timers);

    api::SessionLostHooks hooks;
    // Null when the store holds no reason, and also when the stored text maps to no known reason.
    hooks.storedReason = [this]() -> std::optional<api::SignedOutReason> {
        if (!store_->signedOut()) return std::nullopt;
        return api::mapSignedOutReason(*store_->signedOut());
    };
    // Each hook builds a fresh JoinLinkStore over the same storage, so it reads the link as it is
    // when the hook runs.
    hooks.linkSessionEntered = [&storage] {
        const std::optional<day::JoinLink> link = day::JoinLinkStore(storage).link();
        return link && link->entered.has_value();
    };
    hooks.linkEndStored = [&storage] {
        const std::optional<day::JoinLink> link = day::JoinLinkStore(storage).link();
        return link && link->ended.has_value();
    };
    hooks.storeLinkEnd = [&storage](api::SignedOutReason reason, const QString& at) {
        // Only SESSION_CANCELLED is stored as a cancelled session; every other reason is stored as
        // an ended one.
        day::JoinLinkStore(storage).end(reason == api::SignedOutReason::SESSION_CANCELLED
                                            ? day::JoinSignedOutReason::SessionCancelled
                                            : day::JoinSignedOutReason::SessionEnded,
                                        at);
    };
    hooks.resetStore = [this] { store_->reset(); };
    hooks.setSignedOut = [this](api::SignedOutReason reason) { store_->setSignedOut(api::wireName(reason)); };
    hooks.clearCache = [this] { cached_->clear(); };
    // Session loss and sign-out both end in leaveSessionFor(), so both paths clear the same state.
    hooks.navigate = [this](const QString& route) { leaveSessionFor(route); };
    api_->setSessionLostHooks(std::move(hooks));

    signin::SignOutHooks out;
    out.deleteToken = [this] { credentials_->deleteToken(); };
    out.resetStore = [this] { store_->reset(); };
    out.clearCache = [this] { cached_->clear(); };
    out.navigate = [this](const QString& route) { leaveSessionFor(route); };
    signOut_ = std::make_unique<signin::SignOut>(cached_.get(), *setup_.timers, std::move(out));
    // The channel closes before the sign-out request leaves.
    connect(signOut_.get(), &signin::SignOut::busyChanged, this, [this] {
        if (signOut_->busy()) channel_->stop();
    });

    bootCover_ = std::make_unique<frame::BootCover>(*setup_.timers, *setup_.clock, setup_.nextFrame);
    routeCrash_ = std::make_unique<frame::RouteCrashReporter>();
    frame_ = std::make_unique<frame::ScreenFrame>(*router_, *setup_.texts, *bootCover_, *routeCrash_, *toasts_,
                                                  [this] { restart(); });
    visibility_ = std::make_unique<frame::WindowVisibility>();
    services_.reset(new frame::FrameServices{*cached_, *store_, *router_, channel_->client(), bridge, *this,
                                             *setup_.clock, *setup_.timers, *setup_.random, appTable(), *toasts_,
                                             storage, *visibility_});

    // Slots on one signal run in connection order, so the crash reporter follows the new address
    // before followRoute() builds the screen under its guard.
    connect(router_.get(), &frame::Router::changed, routeCrash_.get(), [this] { routeCrash_->follow(router_->address()); });
    connect(router_.get(), &frame::Router::sessionReadRetryRequested, this, &WindowSession::readSession);
    connect(router_.get(), &frame::Router::changed, this, &WindowSession::followRoute);
}

QObject* WindowSession::frameObject() const { return frame_.get(); }
QObject* WindowSession::bootCoverObject() const { return bootCover_.get(); }
QObject* WindowSession::routeCrashObject() const { return routeCrash_.get(); }
QObject* WindowSession::toastsObject() const { return toasts_.get(); }
QObject* WindowSession::routerObject() const { return router_.get(); }

bool WindowSession::windowVisible() const { return visibility_->visible(); }

void WindowSession::setWindowVisible(bool visible) { visibility_->setVisible(visible); }

void WindowSession::start(const QString& address) {
    // readSession() puts the router into the loading state right after the first address is
    // opened.
    router_->open(address);
    readSession();
    // Only a session given a scheme follows join links; the rest never build a follower.
    if (!setup_.deepLinkScheme.isEmpty()) {
        deepLinks_ = std::make_unique<frame::DeepLinkFollower>(*router_, *setup_.storage, setup_.deepLinkScheme);
        bridge::Bridge* bridge = setup_.bridge;
        frame::DeepLinkSource source;
        source.atLaunch = [bridge](std::function<void(const QStringList&)> answer) {
            bridge->deepLinksAtLaunch([answer](const bridge::Result<QStringList>& links) { answer(links.value); });
        };
        source.subscribe = [bridge](QObject* context, std::function<void(const QStringList&)> onLinks) {
            bridge->onNewDeepLinks(context, std::move(onLinks));
        };
        deepLinks_->start(source);
    }
}

// --- Session ------------------------------------------------------------------------------------

void WindowSession::storeToken(const QString& token, std::function<void(bool saved)> done) {
    // The caller learns only whether the token was saved, not why saving failed.
    credentials_->setToken(token, [done = std::move(done)](const bridge::Result<bridge::Empty>& r) { done(r.ok()); });
}

void WindowSession::signedIn() {
    // The new session is read again; "/" waits for it and then follows the address to reopen.
    cached_->clear();
    readSession();
    // readSession() has already set the loading state, so "/" is entered while the new read is
    // pending.
    router_->replace(QStringLiteral("/"));
}

void WindowSession::signOut() { signOut_->signOut(); }

bool WindowSession::signingOut() const { return signOut_->busy(); }

void WindowSession::leaveSessionFor(const QString& route) {
    // The quiz reader and channel stop, and quiz access and session are set, before replace(), so
    // the new route is entered already signed out.
    answeredSignedOutReason_.reset();
    quizAccess_.reset();
    channel_->stop();
    router_->setQuizAccess(frame::QuizAccess::Unknown);
    router_->setSession(frame::SessionState::signedOut());
    router_->replace(route);
}

void WindowSession::readSession() {
    // Each read takes a new serial and stale answers are dropped: with reads 3 and 4 in flight,
    // the answer to 3 sees readSerial_ at 4 and is ignored.
    const quint64 serial = ++readSerial_;
    router_->setSession(frame::SessionState::loading());
    cached_->query(
        QStringLiteral("ClassroomMe"), {}, api::cache::FetchPolicy::CacheFirst, this,
        [this, serial](const api::cache::QueryAnswer& result) {
            if (serial != readSerial_) return;  // a newer read is on its way
            if (!result.ok()) {
                // Only a failure classed as Network is reported as a network failure; any other
                // error, or none at all, counts as Other.
                const bool network = result.error && api::failureOf(*result.error) == api::ErrorClass::Network;
                // A session error has already signed the window out; the sign-in route reads no further.
                if (router_->session().phase != frame::SessionPhase::Loading) return;
                router_->setSession(frame::SessionState::failed(network ? frame::ReadFailure::Network
                                                                        : frame::ReadFailure::Other));
                return;
            }
            const QJsonValue me = result.data.value(QStringLiteral("me"));
            // A viewer object means signed in: the channel starts and quiz access is followed
            // before the routes see the new state.
            if (me.isObject()) {
                answeredSignedOutReason_.reset();
                channel_->start();
                followQuizAccess();
                router_->setSession(frame::SessionState::signedIn());
                return;
            }
            channel_->stop();
            const QJsonValue raw = result.data.value(QStringLiteral("signedOutReason"));
            std::optional<QString> reason;
            // The server's reason is kept only when it maps to a known reason, and then in its
            // wire form; an unknown string leaves the reason empty.
            if (raw.isString())
                if (const auto mapped = api::mapSignedOutReason(raw.toString())) reason = api::wireName(*mapped);
            frame::SessionReadInput input;
            input.serverReason = reason;
            input.tokenStored = credentials_->token().has_value();
            input.storeHasReason = store_->signedOut().has_value();
            // planSessionRead() decides from the server reason, whether a token is stored and
            // whether the store has a reason, if a reason is stored and if the token is deleted.
            const frame::SessionReadPlan plan = frame::planSessionRead(input);
            if (plan.storeReason) store_->setSignedOut(plan.storeReason);
            if (plan.deleteToken) credentials_->deleteToken();
            answeredSignedOutReason_ = reason;
            // A signed-out answer is not kept: the next read after sign-in asks the server again.
            cached_->clear();
            router_->setSession(frame::SessionState::signedOut(reason));
        });
}

void WindowSession::followQuizAccess() {
    // Built once per signed-in period; leaveSessionFor() and the destructor reset it, so the next
    // sign-in builds a fresh reader.
    if (quizAccess_) return;
    quizAccess_ = std::make_unique<day::QuizAccessReader>(
        *cached_, [this](frame::QuizAccess access) { router_->setQuizAccess(access); });
}

// --- Screens ------------------------------------------------------------------------------------

void WindowSession::followRoute() {
    // A navigation made while a screen is built re-enters here; the flag makes the outer loop run
    // once more instead of nesting, so a model factory that navigates is followed by the outer
    // call.
    if (following_) {
        followAgain_ = true;
        return;
    }
    following_ = true;
    bool changed = false;
    std::vector<std::unique_ptr<QObject>> retired;
    do {
        followAgain_ = false;
        const QString name = router_->screen();
        // The key joins screen name and address, so the same screen at a new address is rebuilt
        // while a change that keeps both is skipped.
        const QString key = name + u'\n' + router_->address();
        // In a do-while, continue jumps to the condition, so an unchanged key ends the loop unless
        // a nested navigation set followAgain_.
        if (key == screenKey_) continue;
        screenKey_ = key;
        if (model_) {
            // The old model is cut off from this object so its notify signals stop calling
            // updateTitle(), and is kept alive until after screenChanged.
            model_->disconnect(this);
            retired.push_back(std::move(model_));
        }
        changed = true;
        showScreen();
    } while (followAgain_);
    following_ = false;
    if (changed) {
        emit screenChanged();
        updateTitle();
    }
    // The screens that were replaced go after their QML (the window drops it on screenChanged).
    for (std::unique_ptr<QObject>& old : retired) old.release()->deleteLater();
}

void WindowSession::showScreen() {
    screenName_ = router_->screen();
    ++screenSerial_;
    screenFailed_ = false;
    const frame::ScreenEntry* entry = setup_.screens->find(screenName_);
    // An unknown screen falls back to the notBuilt entry; with neither registered nothing can be
    // shown, so it throws.
    if (!entry) entry = setup_.screens->find(QStringLiteral("notBuilt"));
    if (!entry) throw std::logic_error("the frame's screens are not registered");

    QObject* model = nullptr;
    if (entry->model) {
        const frame::ScreenRequest request{*services_, router_->address(), router_->params(), router_->search(),
                                           router_->state()};
        // guard() returns false when the factory did not build; model_ was already moved out in
        // followRoute(), so it stays empty and the screen map gets no source.
        const bool built = routeCrash_->guard(router_->address(), [&] { model = entry->model(request, nullptr); });
        if (!built) {
            screenFailed_ = true;
            screen_ = {{QStringLiteral("name"), screenName_}, {QStringLiteral("source"), QUrl()},
                       {QStringLiteral("properties"), QVariantMap()}};
            return;
        }
    }
    model_.reset(model);
    // Every screen gets the frame; only a screen with a model also gets model.
    QVariantMap properties{{QStringLiteral("frame"), QVariant::fromValue<QObject*>(frame_.get())}};
    if (model_) {
        properties.insert(QStringLiteral("model"), QVariant::fromValue<QObject*>(model_.get()));
        // A model that names itself ("screenTitle") or sets the room language keeps the title current.
        const QMetaObject* meta = model_->metaObject();
        // The connection goes to the updateTitle() slot by meta-method because the notify signal
        // is only known at run time.
        for (const char* name : {"screenTitle", "language"}) {
            const int index = meta->indexOfProperty(name);
            if (index < 0 || !meta->property(index).hasNotifySignal()) continue;
            connect(model_.get(), meta->property(index).notifySignal(), this,
                    metaObject()->method(metaObject()->indexOfSlot("updateTitle()")));
        }
    }
    screen_ = {{QStringLiteral("name"), screenName_},
               {QStringLiteral("source"), entry->component},
               {QStringLiteral("properties"), properties}};
}

QString WindowSession::screenTitle() const {
    // The model's own non-empty title wins; otherwise the app table's title for the screen name is
    // used.
    const QString own = modelText(model_.get(), "screenTitle");
    if (!own.isEmpty()) return own;
    return frame::screenTitle(appTable(), screenName_);
}

QString WindowSession::screenLanguage() const { return modelText(model_.get(), "language"); }

void WindowSession::updateTitle() {
    frame_->setScreenTitle(screenTitle());
    emit screenTitleChanged();
}

void WindowSession::screenMessage(const QString& description) {
    // Only messages classed as screen-breaking count, and only the first on each screen, since
    // showScreen() clears screenFailed_ for every new screen.
    if (screenFailed_ || !frame::isScreenBreakingError(description)) return;
    // Once per screen: the crash screen now stands in for it.
    screenFailed_ = true;
    routeCrash_->report(router_->address(), description);
}

void WindowSession::callbackFailed(const QString& where, const QString& what) {
    // Shares the once-per-screen flag with screenMessage(), so whichever failure comes first is
    // the one reported.
    if (screenFailed_) return;
    screenFailed_ = true;
    routeCrash_->report(router_->address(), callbackFailureLine(where, what));
}

} // namespace vl
