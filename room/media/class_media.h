#pragma once
// The class's own media connection: the media room component plus what only the class
// connection does (group rooms are plain components without these):
//
// - every leave goes through the after-leave decision; `rejoin` drops the connection and runs the
//   token re-request loop until a token, a refusal or the end; a control notice that decided the
//   class's fate first (the session ended, another device took this place) wins;
// - the banner and the top bar's signal;
// - the screen wake lock, held while the room is connected or reconnecting.
//
// The owner (the live room) gives the token the room was entered with, tells it about the
// network, the control channel and its own leave and end requests, and acts on the events. It
// calls close() as soon as the room starts leaving; a token arriving after that is dropped.
#include "room/media/after_leave.h"
#include "room/media/media_banner.h"
#include "room/media/media_room_component.h"
#include "room/media/token_answer.h"
#include "room/media/token_loop.h"
#include "text/tables.h"

#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

namespace vl {
class Clock;
class Random;
class Timer;
class TimerFactory;
} // namespace vl

namespace vl::room {

class WakeLock;

// A room lost this soon after the token loop brought its token waits before asking again.
inline constexpr qint64 kLostAgainMs = 10'000;

struct ClassMediaSetup {
    MediaRoomFactory* rooms = nullptr;
    const Clock* clock = nullptr;
    TimerFactory* timers = nullptr;
    Random* random = nullptr;
    // The window's wake lock; none keeps no lock.
    WakeLock* wakeLock = nullptr;
    // Asks the school for a new token for this class.
    TokenAsk askToken;
    // The school's own address (for signalling addresses given as a path).
    QUrl origin;
    // The class's language, for the banner's texts.
    Language language = Language::VI;
};

class ClassMedia {
public:
    struct Events {
        // The view, the banner or the signal changed.
        std::function<void()> changed;
        // A new token came: keep it for this class (memory only). The room connects with it.
        std::function<void(const RoomConnection& connection)> tokenArrived;
        // The media room was deleted: the class is over (for a link session the live room reads
        // the session to learn how).
        std::function<void()> ended;
        // This account's place went to another device; the label is empty when unknown.
        std::function<void(const QString& deviceLabel)> switched;
        // Refused while this window's own end request runs: leave as ended.
        std::function<void()> leaveAsEnded;
        // Refused: leave the room to My Day with this flash.
        std::function<void(const QString& flash)> leaveWithFlash;
    };

    explicit ClassMedia(ClassMediaSetup setup);
    ~ClassMedia();
    ClassMedia(const ClassMedia&) = delete;
    ClassMedia& operator=(const ClassMedia&) = delete;

    void setEvents(Events events);

    // Connects with the token the room was entered with.
    void start(const RoomConnection& connection);

    void setMachineOnline(bool online);
    void setChannelOnline(bool online);
    // The teacher's own "leave for now" request runs.
    void setLeaveTempInFlight(bool inFlight);
    // This window's own request to end the class runs.
    void setEndInFlight(bool inFlight);
    // A control notice decided the class's fate first (the session ended, or another device took
    // this place): media leaves are no longer acted on and no token is asked for any more.
    void noticeDecided();
    // The window became visible again.
    void windowShown();
    // "Play again".
    void startAudio();
    // The room is leaving: stop the loop, leave the media room, give the wake lock back.
    void close();

    MediaRoomComponent& room() { return component_; }
    const RoomView& view() const { return component_.view(); }
    // The media was lost and no new token has come yet.
    bool rejoining() const { return rejoining_; }
    bool mediaDown() const { return mediaDown_; }
    MediaBanner banner() const { return banner_.banner; }
    BannerText bannerText() const;
    SignalBars signal() const { return banner_.signal; }

private:
    void left(LeaveReason reason, std::optional<qint64> lostSince);
    void viewChanged();
    void beginRejoin();
    void apply(const tokenloop::Plan& plan);
    void ask(quint64 id);
    void update();
    bool online() const { return machineOnline_ && channelOnline_; }

    ClassMediaSetup setup_;
    MediaRoomComponent component_;
    Events events_;
    tokenloop::State loop_;
    tokenloop::Draw draw_;

    bool machineOnline_ = true;
    bool channelOnline_ = true;
    std::optional<qint64> channelBackAt_;
    std::optional<qint64> reconnectingSince_;
    std::optional<qint64> loopTokenAt_;  // when the token loop last brought a token
    bool leaveTempInFlight_ = false;
    bool endInFlight_ = false;
    bool noticeDecided_ = false;
    bool switched_ = false;
    bool rejoining_ = false;
    bool mediaDown_ = false;
    bool closed_ = false;
    BannerOutput banner_;

    quint64 askTimeoutId_ = 0;
    std::unique_ptr<Timer> askTimer_;
    std::unique_ptr<Timer> delayTimer_;
    std::unique_ptr<Timer> bannerTimer_;
    std::shared_ptr<ClassMedia*> self_;
};

} // namespace vl::room
