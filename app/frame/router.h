#pragma once
// The window's router: a history of addresses with push, replace, back and forward, each entry
// with its scroll position, and the route guards applied to the session read. What the window
// draws is `screen`: the route's screen name, or "boot", "bootError" or "quizGate" while a guard
// holds the route back. A join token never stays in the history: its intake route always
// replaces itself with "/j" before the entry is written.
#include "app/frame/guards.h"
#include "app/frame/route_table.h"
#include "app/frame/session_state.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <vector>

namespace vl::frame {

class AppStore;

#ifdef VELINORA_RELEASE_BUILD
inline constexpr bool kDeveloperRoutes = false;
#else
inline constexpr bool kDeveloperRoutes = true;
#endif

// The join link store, as the routes write it. Missing entries are skipped.
struct JoinLinkHooks {
    std::function<void(const QString& token)> open{};
    std::function<void()> clear{};
    std::function<void(const QString& reason)> storeEnd{};  // the end of a link session, no end time
};

class Router : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString path READ path NOTIFY changed)
    Q_PROPERTY(QString address READ address NOTIFY changed)
    Q_PROPERTY(QString route READ route NOTIFY changed)
    Q_PROPERTY(QString screen READ screen NOTIFY changed)
    Q_PROPERTY(QVariantMap params READ params NOTIFY changed)
    Q_PROPERTY(QVariantMap search READ search NOTIFY changed)
    Q_PROPERTY(QVariantMap state READ state NOTIFY changed)
    Q_PROPERTY(QString failure READ failure NOTIFY changed)
    Q_PROPERTY(qreal scrollPosition READ scrollPosition NOTIFY changed)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY changed)
    Q_PROPERTY(bool canGoForward READ canGoForward NOTIFY changed)
    Q_PROPERTY(bool liveClass READ liveClass NOTIFY changed)
public:
    Router(AppStore& store, JoinLinkHooks joinLink, bool developerRoutes = kDeveloperRoutes,
           QObject* parent = nullptr);

    // The path of the current entry (no query); empty before the first navigation.
    QString path() const;
    // The current entry's address as navigated (path and query).
    QString address() const { return view_.address; }
    QString route() const { return view_.route; }
    QString screen() const { return view_.screen; }
    QVariantMap params() const { return view_.params; }
    QVariantMap search() const { return view_.search; }
    // The navigation state given with the address (for example where the quiz editor came from).
    QVariantMap state() const;
    // On the boot error: "network" or "server".
    QString failure() const { return view_.failure; }
    // The scroll position to restore when the screen appears: 0 for a new navigation, the saved
    // one after back or forward.
    qreal scrollPosition() const;
    bool canGoBack() const { return index_ > 0; }
    bool canGoForward() const { return index_ + 1 < static_cast<qsizetype>(entries_.size()); }
    bool liveClass() const;

    // The first address of the window: a legacy address is corrected first.
    Q_INVOKABLE void open(const QString& address);
    Q_INVOKABLE void push(const QString& address, const QVariantMap& state = {});
    Q_INVOKABLE void replace(const QString& address, const QVariantMap& state = {});
    Q_INVOKABLE void back();
    Q_INVOKABLE void forward();
    // The screen reports its scroll position; it is kept with the current entry.
    Q_INVOKABLE void rememberScroll(qreal position);
    // "Thử lại" on the boot error: asks the session read to run again.
    Q_INVOKABLE void retrySessionRead() { emit sessionReadRetryRequested(); }

    // The session read's state; the guards of the current route run again.
    void setSession(const SessionState& session);
    const SessionState& session() const { return session_; }
    void setQuizAccess(QuizAccess access);

    // Addresses of the history, oldest first.
    QStringList history() const;

signals:
    void changed();
    void sessionReadRetryRequested();

private:
    struct Entry {
        QString address;
        QVariantMap state;
        qreal scroll = 0;
    };
    struct View {
        QString address;
        QString route;
        QString screen = QStringLiteral("boot");
        QVariantMap params;
        QVariantMap search;
        QString failure;
        bool operator==(const View&) const = default;
    };
    struct Resolved {
        QString address;
        View view;
        bool redirected = false;
    };
    enum class Mode { Push, Replace, Stay };

    Resolved resolve(QString address);
    void applyPlan(const GuardPlan& plan);
    void go(const QString& address, const QVariantMap& state, Mode mode);
    void refresh();

    AppStore& store_;
    JoinLinkHooks joinLink_;
    bool developerRoutes_;
    SessionState session_;
    QuizAccess quizAccess_ = QuizAccess::Unknown;
    std::vector<Entry> entries_;
    qsizetype index_ = -1;
    View view_;
};

} // namespace vl::frame
