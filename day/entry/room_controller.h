#pragma once
// The room ("/lop/<subjectId>") until the live room is built: the class's name, the lobby's pill
// and its pop-up, and "Rời lớp". Opened without a media token for the subject (a reload, a typed
// address), it asks for one once: a token is kept and the room is ready; anything else goes to the
// room check, which shows the right question or flash.
//
// Once ready the room watches its class session on the window's control channel (the main teacher
// pings; the assistant does not) and follows the session's notices: the lobby re-reads on
// `lobby.changed`, the session on `session.changed`; the class ended by its teacher signs a link
// session out to the join screen's end screen; another device taking this account's place shows
// the switched notice and stops listening.
#include "day/entry/room_joins.h"
#include "day/entry/switched_notice.h"
#include "room/media/token_answer.h"

#include <QJsonObject>
#include <QObject>
#include <QUrl>
#include <QVariantList>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace vl {
class Clock;
class Random;
class TextTable;
class Timer;
class TimerFactory;
namespace api::cache { class CachedApiClient; }
namespace frame {
class AppStore;
class Router;
class WindowStorage;
} // namespace frame
namespace room {
class LiveMedia;
class MediaRoomFactory;
class WakeLock;
} // namespace room
namespace rt {
class RtClient;
class SessionChannel;
struct RtMessage;
} // namespace rt
} // namespace vl

namespace vl::day {

struct JoinOutcome;
class LobbyController;
class WindowClaims;

// The choice of the switched notice's wording waits this long for another window's claim.
inline constexpr qint64 kOtherTabWaitMs = 300;

struct RoomSetup {
    api::cache::CachedApiClient* api = nullptr;
    frame::Router* router = nullptr;
    frame::WindowStorage* windowStorage = nullptr;
    RoomJoins* joins = nullptr;
    WindowClaims* claims = nullptr;
    rt::RtClient* channel = nullptr;
    const TextTable* texts = nullptr;
    const Clock* clock = nullptr;
    TimerFactory* timers = nullptr;
    Random* random = nullptr;
    frame::AppStore* store = nullptr;  // the flash a refusal leaves with
    // The media of the class: none keeps the room without media (the room shell).
    room::MediaRoomFactory* mediaRooms = nullptr;
    room::WakeLock* wakeLock = nullptr;
    QUrl origin;  // the school's address, for media addresses given as a path
    QString subjectId;
};

class RoomController : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(RoomController)
    QML_UNCREATABLE("Made by the window for its screen.")
    Q_PROPERTY(bool ready READ ready NOTIFY changed)
    Q_PROPERTY(QString heading READ heading NOTIFY changed)
    Q_PROPERTY(vl::day::LobbyController* lobby READ lobby CONSTANT)
    // The class's media once the room holds its token (none without a media engine).
    Q_PROPERTY(QVariantList media READ mediaList NOTIFY changed)
    Q_PROPERTY(bool switched READ switched NOTIFY changed)
    Q_PROPERTY(QString switchedTitle READ switchedTitle NOTIFY changed)
    Q_PROPERTY(QString switchedText READ switchedText NOTIFY changed)
    Q_PROPERTY(bool switchedHome READ switchedHome NOTIFY changed)
public:
    explicit RoomController(RoomSetup setup, QObject* parent = nullptr);
    ~RoomController() override;

    // A media token is kept for the subject.
    bool ready() const { return ready_; }
    // "Tiếng Anh · 3A" once the entry is read.
    QString heading() const { return heading_; }
    // The class session's lobby; empty until the room holds its token.
    LobbyController* lobby() const { return lobby_; }
    room::LiveMedia* media() const { return media_; }
    // The media as a list of none or one, for a view that shows it only when it exists.
    QVariantList mediaList() const;
    // The class moved to another device (or window): the notice replaces the room.
    bool switched() const { return notice_.has_value(); }
    QString switchedTitle() const { return notice_ ? notice_->title : QString(); }
    QString switchedText() const { return notice_ ? notice_->text : QString(); }
    bool switchedHome() const { return notice_ && notice_->home; }

    // "Rời lớp" and the switched notice's "Về Lớp của tôi": the subject's join is dropped first,
    // then My Day opens.
    Q_INVOKABLE void leave();

signals:
    void changed();

private:
    void readName();
    // One join request for this subject (claimed first), without switching devices.
    void askJoin(std::function<void(const JoinOutcome& outcome)> done);
    void requestToken();
    void enterSession(const QJsonObject& session);
    void startMedia(const RoomJoin& join);
    void askMediaToken(room::TokenReply reply);
    void readSession(std::function<void()> settled);
    void followSession(const QJsonObject& session);
    void onMessage(const rt::RtMessage& message);
    void superseded(const QString& deviceLabel);
    void linkSessionEnded();
    bool isLinkSession() const;

    RoomSetup setup_;
    bool ready_ = false;
    bool left_ = false;
    bool signedOut_ = false;
    QString heading_;
    QString sessionId_;
    std::unique_ptr<rt::SessionChannel> channel_;
    LobbyController* lobby_ = nullptr;  // child, made with the room
    room::LiveMedia* media_ = nullptr;  // child, made once the token is there
    std::optional<SwitchedNotice> notice_;
    std::unique_ptr<Timer> noticeWait_;
};

} // namespace vl::day
