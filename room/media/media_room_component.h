#pragma once
// The media room component: one media room per address and token, kept alive, and every way of
// leaving it reported once. What the live room reads is the RoomView, rebuilt from the media
// client's live state after every event.
//
// - A new address/token pair means a new room; none means leave. A room connects only after the
//   previous room's disconnect has completed, so a late disconnect of the old room never lands
//   after the new connect.
// - On connect, audio playback starts at once (the press that entered the class counts as the
//   user's action). A rejected connect makes the state `failed` and reports a leave.
// - The reconnection watchdog leaves the room as lost 60 s after the connection was lost.
// - Every leave but the application's own is reported through `left`, with the moment the
//   connection was lost when a reconnection preceded it.
// - Every 1.5 s the participant count is compared with the one drawn (events can be missed).
// - After every redraw, camera reception follows `setReceiveVideo` (only differences are sent).
// - A closed publisher data channel within 10 s after a leave started here is logged at debug.
//
// Times are monotonic milliseconds of the injected clock.
#include "room/media/leave_reason.h"
#include "room/media/media_room.h"
#include "room/media/reconnect_watchdog.h"
#include "room/media/room_connection.h"
#include "room/media/room_view.h"
#include "room/media/video_receive.h"

#include <QUrl>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace vl {
class Clock;
class Timer;
class TimerFactory;
} // namespace vl

namespace vl::room {

class MediaRoomComponent {
public:
    struct Events {
        // The room was left for any reason but this application's own disconnect.
        std::function<void(LeaveReason reason, std::optional<qint64> lostSince)> left;
        std::function<void()> viewChanged;
    };

    // `origin` is the school's own address, for signalling addresses given as a path.
    MediaRoomComponent(MediaRoomFactory& rooms, const Clock& clock, TimerFactory& timers, QUrl origin,
                       RoomOptions options = {});
    ~MediaRoomComponent();
    MediaRoomComponent(const MediaRoomComponent&) = delete;
    MediaRoomComponent& operator=(const MediaRoomComponent&) = delete;

    void setEvents(Events events);

    void setConnection(std::optional<RoomConnection> connection);
    const std::optional<RoomConnection>& connection() const { return wanted_; }
    // Whose camera video is wanted; an empty function wants all. Audio is always received.
    void setReceiveVideo(WantVideo want);
    // The moment the application learned the connection was lost, if it knows.
    void setLostHint(std::optional<qint64> lostHintMs);
    // "Play again": starts audio playback (a refusal is silent).
    void startAudio();
    // The room screen closes: the room is left and nothing is reported any more.
    void close();

    const RoomView& view() const { return view_; }
    // A leave started here less than 10 s ago.
    bool leaving() const;

private:
    MediaRoomListener listenerFor(quint64 generation);
    bool current(quint64 generation) const { return room_ && generation == generation_; }
    void openRoom();
    void leaveRoom();
    void connectDone(quint64 generation, const std::optional<ConnectError>& error);
    void disconnectDone(quint64 generation);
    void stateChanged(quint64 generation, ConnectionState state);
    void disconnected(quint64 generation, DisconnectReason reason);
    void clientError(const QString& message);
    void applyWatchdog(const WatchdogStep& step);
    void watchdogFiredNow();
    void countTick();
    void stopTimers();
    void report(LeaveReason reason, std::optional<qint64> lostSince);
    RoomState state() const;
    void redraw();
    void drawOnce();

    MediaRoomFactory& rooms_;
    const Clock& clock_;
    QUrl origin_;
    RoomOptions options_;
    Events events_;

    std::optional<RoomConnection> wanted_;
    std::unique_ptr<MediaRoom> room_;
    quint64 generation_ = 0;
    ConnectionState clientState_ = ConnectionState::Disconnected;
    bool failed_ = false;    // the current room's connect was rejected
    bool reported_ = false;  // the current room's leave was reported
    bool lostLeft_ = false;  // the wanted token's room was left as lost: no new room for it
    bool closed_ = false;

    // Rooms whose disconnect has not completed, and rooms done with (destroyed by the reaper,
    // never from inside their own callbacks).
    std::map<quint64, std::unique_ptr<MediaRoom>> closing_;
    std::vector<std::unique_ptr<MediaRoom>> retired_;

    WatchdogState watchdog_;
    std::optional<qint64> lostHint_;
    std::optional<qint64> leaveStartedMs_;

    WantVideo want_;
    std::map<QString, QString> turnedOff_;
    int drawnCount_ = -1;

    RoomView view_;
    bool redrawing_ = false;
    bool redrawAgain_ = false;

    std::unique_ptr<Timer> watchdogTimer_;
    std::unique_ptr<Timer> countTimer_;
    std::unique_ptr<Timer> reaper_;
};

} // namespace vl::room
