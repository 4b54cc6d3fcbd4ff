#pragma once
// Follows join links that reach the window as deep links ("velinora-teacher://j/<token>"): the
// links that launched the process once per window (a session restart does not redeem them
// again: the window's storage remembers which list it handled) and every link that arrives
// while it runs. A link never interrupts a live class: on a room path it is dropped; anywhere
// else (the room check included) the window goes to the join screen through the router's
// join-link intake, so the token never stays in the history.
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace vl::frame {

class Router;
class WindowStorage;

inline constexpr char kDeepLinkCurrentKey[] = "velinora.edu.deepLinkCurrent";

// The token of the first link of `scheme` (letter case ignored) of the form <scheme>://j/<token>;
// none when no link has that form.
std::optional<QString> joinTokenOfLinks(const QStringList& links, const QString& scheme);

// Where the links come from (the shell, through the window's bridge).
struct DeepLinkSource {
    // Asks once for the links that launched the process; the answer may come later.
    std::function<void(std::function<void(const QStringList&)> answer)> atLaunch;
    // Calls `onLinks` for each later list while `context` lives.
    std::function<void(QObject* context, std::function<void(const QStringList&)> onLinks)> subscribe;
};

class DeepLinkFollower : public QObject {
    Q_OBJECT
public:
    DeepLinkFollower(Router& router, WindowStorage& storage, QString scheme, QObject* parent = nullptr);

    // Asks for the launch links and listens for later ones.
    void start(const DeepLinkSource& source);
    // Handles one list: true when the window went to the join screen.
    bool follow(const QStringList& links);

signals:
    // A link was followed (the window is on the join screen).
    void followed();

private:
    void launchLinks(const QStringList& links);

    Router& router_;
    WindowStorage& storage_;
    QString scheme_;
};

} // namespace vl::frame
