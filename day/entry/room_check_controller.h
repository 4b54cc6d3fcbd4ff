#pragma once
// The room check ("/lop/<subjectId>/kiem-tra"): the class's header from its room entry, the
// "Vào lớp" button (armed 500 ms after the entry is ready, busy while the join is asked), and the
// join's outcomes: the room with its token kept in memory, the other-device question, My Day with
// a flash, or the join error with "Thử lại". A join that has not answered in 30 s shows the
// network error; its late answer is dropped.
#include "app/frame/app_store.h"
#include "day/entry/room_joins.h"
#include "day/entry/switched_notice.h"

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace vl {
class Clock;
class TextTable;
class Timer;
class TimerFactory;
namespace api::cache { class CachedApiClient; }
namespace frame {
class Router;
class WindowStorage;
} // namespace frame
} // namespace vl

namespace vl::day {

class WindowClaims;

// "/lop/<subjectId>", the room.
QString roomAddress(const QString& subjectId);

// The join button accepts presses only this long after the entry became ready.
inline constexpr qint64 kJoinArmMs = 500;
// A join request that has not answered in this long shows the network error.
inline constexpr qint64 kJoinClassWaitMs = 30'000;
// My Day's read of the entry is used instead of a new one while it is this fresh.
inline constexpr qint64 kEntryFreshMs = 15'000;

struct RoomCheckSetup {
    api::cache::CachedApiClient* api = nullptr;
    frame::AppStore* store = nullptr;
    frame::Router* router = nullptr;
    frame::WindowStorage* windowStorage = nullptr;
    RoomJoins* joins = nullptr;
    WindowClaims* claims = nullptr;
    const TextTable* texts = nullptr;
    const Clock* clock = nullptr;
    TimerFactory* timers = nullptr;
    QString subjectId;
};

class RoomCheckController : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(RoomCheckController)
    QML_UNCREATABLE("Made by the window for its screen.")
    Q_PROPERTY(QString loadStatus READ loadStatus NOTIFY changed)
    Q_PROPERTY(QString heading READ heading NOTIFY changed)
    Q_PROPERTY(QString teacherName READ teacherName NOTIFY changed)
    Q_PROPERTY(QString times READ times NOTIFY changed)
    Q_PROPERTY(bool armed READ armed NOTIFY changed)
    Q_PROPERTY(bool joining READ joining NOTIFY changed)
    Q_PROPERTY(QString joinError READ joinError NOTIFY changed)
    Q_PROPERTY(bool switchOpen READ switchOpen NOTIFY changed)
    Q_PROPERTY(QString switchTitle READ switchTitle NOTIFY changed)
    Q_PROPERTY(bool switching READ switching NOTIFY changed)
    Q_PROPERTY(bool switchFailed READ switchFailed NOTIFY changed)
    Q_PROPERTY(bool yielded READ yielded NOTIFY changed)
    Q_PROPERTY(QString yieldedTitle READ yieldedTitle NOTIFY changed)
    Q_PROPERTY(QString yieldedText READ yieldedText NOTIFY changed)
public:
    explicit RoomCheckController(RoomCheckSetup setup, QObject* parent = nullptr);
    ~RoomCheckController() override;

    QString loadStatus() const;  // "loading", "ready", "error"
    QString heading() const;
    QString teacherName() const;
    QString times() const;
    bool armed() const { return armed_; }
    bool joining() const { return joining_ && !switchOpen_; }
    QString joinError() const { return joinError_; }  // "", "network" or "server"
    bool switchOpen() const { return switchOpen_; }
    QString switchTitle() const;
    bool switching() const { return joining_ && switchOpen_; }
    bool switchFailed() const { return switchFailed_; }
    // A link session whose class a newer window of this application took: this window gives way
    // and says so (no way home: the link is the way back).
    bool yielded() const { return yielded_.has_value(); }
    QString yieldedTitle() const { return yielded_ ? yielded_->title : QString(); }
    QString yieldedText() const { return yielded_ ? yielded_->text : QString(); }

    // "Vào lớp" (and "Thử lại" after a join error): asks for the media room once, however often it is
    // pressed while busy; ignored until armed.
    Q_INVOKABLE void join();
    // "Chuyển sang máy này" in the other-device question.
    Q_INVOKABLE void switchDevice();
    // "Ở lại máy kia": My Day, no flash.
    Q_INVOKABLE void stay();
    // "Thử lại" after the entry could not be read.
    Q_INVOKABLE void reload();
    // The top bar's "Lớp của tôi".
    Q_INVOKABLE void back();

signals:
    void changed();

private:
    enum class Load { Loading, Ready, Error };

    void read(bool fresh);
    void entryRead(const QJsonObject& entry);
    void ask(bool switching);
    void home(std::optional<frame::Flash> flash);
    QJsonObject entryVariables() const;
    bool isLinkSession() const;

    RoomCheckSetup setup_;
    Load load_ = Load::Loading;
    QJsonObject entry_;
    bool armed_ = false;
    bool joining_ = false;
    QString joinError_;
    bool switchOpen_ = false;
    bool switchFailed_ = false;
    QString deviceLabel_;
    quint64 attempt_ = 0;  // a join answer of an earlier attempt (timed out) is dropped
    bool left_ = false;
    std::optional<SwitchedNotice> yielded_;
    std::unique_ptr<Timer> arm_;
    std::unique_ptr<Timer> wait_;
};

} // namespace vl::day
