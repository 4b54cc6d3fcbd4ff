#pragma once
// Which window of this application last asked to join a class. Several windows may show the same
// class; before every join request a window posts its claim (subject, its random window id, the
// time) on a channel shared by the windows of this process, and nothing goes to the network. Each
// window remembers the claims of the others, which decide two things: a window whose class moved
// away says "another window" rather than "another device" when that window joined the subject in
// the last minute, and a link session yields to a newer window instead of pushing it out.
#include <QObject>
#include <QString>
#include <map>
#include <optional>

namespace vl {
class Clock;
class Random;
namespace frame { class Router; }
} // namespace vl

namespace vl::day {

// A claim counts as "another window joined" for this long.
inline constexpr qint64 kOtherTabRecentMs = 60'000;

struct WindowClaim {
    QString subjectId;
    QString window;  // the posting window's id
    std::optional<qint64> at;  // ms since the epoch; none when the poster gave no time
};

// Claims remembered per subject and window: the time of the latest.
using RememberedClaims = std::map<QString, std::map<QString, qint64>>;

// A remembered claim for the subject is later than mine, or at the same millisecond from a window
// with a greater id.
bool newerWindowClaimed(const RememberedClaims& claims, const QString& subjectId, qint64 mineAt, const QString& mine);
// A remembered claim for the subject is less than a minute old.
bool anotherWindowJoined(const RememberedClaims& claims, const QString& subjectId, qint64 nowMs);

// The channel between the windows of this process ("velinora-classroom-join").
class ClaimChannel : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    static ClaimChannel& instance();
    void post(const WindowClaim& claim) { emit posted(claim); }
signals:
    void posted(const vl::day::WindowClaim& claim);
};

class WindowClaims : public QObject {
    Q_OBJECT
public:
    WindowClaims(ClaimChannel& channel, const Clock& clock, Random& random, QObject* parent = nullptr);

    // The claims of the window whose router is `router` (kept as its child, made on first use), on
    // the process's channel.
    static WindowClaims& of(frame::Router& router, const Clock& clock, Random& random);

    const QString& id() const { return id_; }
    // Posts this window's claim on the subject and keeps it.
    void post(const QString& subjectId);
    // Another window claimed the subject after this window's last claim on it.
    bool newerWindowClaimed(const QString& subjectId) const;
    // Another window claimed the subject within the last minute.
    bool anotherWindowJoined(const QString& subjectId) const;

private:
    void receive(const WindowClaim& claim);

    ClaimChannel& channel_;
    const Clock& clock_;
    QString id_;
    std::map<QString, qint64> mine_;  // subject → time of this window's last claim
    RememberedClaims others_;
};

} // namespace vl::day
