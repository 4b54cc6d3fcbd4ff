#pragma once
// The window's media-room joins: for each subject, the media room's address and token and the
// class session they were given with. Memory only: never written to the window's storage, the
// router's history or a log; a reload of the room asks for a new token. A join lives only while
// the window shows the room check or the room: any other route (My Day, sign-out, another
// account's sign-in) drops every join, so no token outlives the class it was given for.
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <map>
#include <optional>

namespace vl::frame {
class Router;
}

namespace vl::day {

struct RoomJoin {
    QString url;          // the media room's address
    QString token;        // the media room's token; never logged
    QJsonObject session;  // the class session the token is for
    bool operator==(const RoomJoin&) const = default;
};

class RoomJoins : public QObject {
    Q_OBJECT
public:
    explicit RoomJoins(QObject* parent = nullptr) : QObject(parent) {}

    // The joins of the window whose router is `router` (kept as its child, made on first use).
    static RoomJoins& of(frame::Router& router);
    // Drops every join unless `route` is the room check or the room.
    void followRoute(const QString& route);

    void store(const QString& subjectId, RoomJoin join) { joins_[subjectId] = std::move(join); }
    std::optional<RoomJoin> find(const QString& subjectId) const;
    // Leaving the room drops its join first, so the room does not ask for a token on its way out.
    void drop(const QString& subjectId) { joins_.erase(subjectId); }
    bool empty() const { return joins_.empty(); }

private:
    std::map<QString, RoomJoin> joins_;
};

} // namespace vl::day
